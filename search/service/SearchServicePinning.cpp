// What the window does with a session once it exists: the one definition that finds what a chain of
// refinements found, Run Again, pinning, and the pages and scope that evidence capture and the AI tools
// read. Each operation takes at most one lock at a time.

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/paths/PathText.h"
#include "search/checks/DefinitionChecks.h"
#include "search/inventory/ScopeReader.h"
#include "search/launch/RequestDefinition.h"
#include "search/service/SearchService.h"

namespace qv {
namespace {

bool predicateContainsKind(const PredicateNode& node, PredicateKind kind) {
  if (node.kind == kind) return true;
  return std::any_of(node.children.begin(), node.children.end(),
                     [kind](const PredicateNode& child) { return predicateContainsKind(child, kind); });
}

bool predicateTestsText(const PredicateNode& node) {
  return predicateContainsKind(node, PredicateKind::text) ||
         predicateContainsKind(node, PredicateKind::regex);
}

// Whether every record the predicate accepts was accepted by a text condition: only then did the
// session's hits cover exactly the lines a text test of the refinement may look at.
bool guaranteesTextCondition(const PredicateNode& node) {
  switch (node.kind) {
    case PredicateKind::text:
    case PredicateKind::regex:
      return true;
    case PredicateKind::all:
      return std::any_of(node.children.begin(), node.children.end(), guaranteesTextCondition);
    case PredicateKind::any:
      return !node.children.empty() &&
             std::all_of(node.children.begin(), node.children.end(), guaranteesTextCondition);
    default:
      return false;
  }
}

// An all group of the two, where an all group among them gives its children instead of itself.
PredicateNode allOfPredicates(PredicateNode first, PredicateNode second) {
  std::vector<PredicateNode> children;
  for (PredicateNode* node : {&first, &second}) {
    if (node->kind == PredicateKind::all) {
      std::move(node->children.begin(), node->children.end(), std::back_inserter(children));
    } else {
      children.push_back(std::move(*node));
    }
  }
  return PredicateNode::group(std::move(children));
}

std::size_t predicateNodeCount(const PredicateNode& node) {
  std::size_t count = 1;
  for (const PredicateNode& child : node.children) count += predicateNodeCount(child);
  return count;
}

// The deepest level below the root at which a group lies; the root is level 0.
std::size_t deepestGroupLevel(const PredicateNode& node, std::size_t level = 0) {
  std::size_t deepest = node.isGroup() ? level : 0;
  for (const PredicateNode& child : node.children)
    deepest = std::max(deepest, deepestGroupLevel(child, level + 1));
  return deepest;
}

const SearchSource* firstSessionSource(const SearchDefinition& definition) {
  const auto found =
      std::find_if(definition.sources.begin(), definition.sources.end(),
                   [](const SearchSource& source) { return source.kind == SourceKind::session; });
  return found == definition.sources.end() ? nullptr : &*found;
}

bool hasRun(SessionState state) {
  return state != SessionState::notRun && state != SessionState::running;
}

}  // namespace

Checked<SearchDefinition> SearchService::draftOfSession(std::uint64_t id) const {
  const std::shared_ptr<Session> session = findSession(id);
  if (!session) return Refusal{format(u"Search #{} is no longer available", id)};
  const SearchRequest& request = session->request;
  if (request.scope == SearchRequest::Scope::folderNames && !request.definition)
    return Refusal{std::u16string(u"A file-name search has no record conditions to save")};
  SearchDefinition definition = definitionOfRequest(request);
  const SearchSource* refined = firstSessionSource(definition);
  if (refined == nullptr) return definition;
  const std::uint64_t parentId = refined->session;
  if (definition.sources.size() > 1)
    return Refusal{format(
        u"#{} searches the results of #{} together with other sources - that is not one reusable search", id,
        parentId)};
  {
    std::lock_guard lock(session->mutex);
    if (!hasRun(session->state)) return Refusal{format(u"#{} has not finished", id)};
    if (session->state != SessionState::completed)
      return Refusal{
          format(u"#{} is not complete ({}) - the results it checked are not all the results of its question",
                 id, session->statusText.empty() ? std::u16string(u"incomplete") : session->statusText)};
  }
  // Only the session this one was launched within counts: a session opened from a saved results file
  // names a session of an earlier run, which a session of this run may now carry the number of.
  const std::shared_ptr<Session> parent = session->parent == parentId ? findSession(parentId) : nullptr;
  if (!parent) return Refusal{format(u"The search #{} refined is no longer available", parentId)};
  if (parent->sequenceSearch)
    return Refusal{format(
        u"#{} keeps the sequences of #{} that have a member satisfying its condition - that is not one "
        u"search "
        u"definition. Save the results instead, or change the steps of #{} and save that.",
        id, parentId, parentId)};
  {
    std::lock_guard lock(parent->mutex);
    if (parent->state != SessionState::completed)
      return Refusal{
          format(u"#{} refined #{}, which is not complete - only part of its results could be checked", id,
                 parentId)};
    if (parent->truncated)
      return Refusal{format(
          u"#{} refined only the {} results #{} kept of the {} it found - the combined search would find "
          u"more. "
          u"Narrow #{} and search within it again, or save the results instead.",
          id, formatThousands(parent->hits.size()), parentId,
          formatThousands(parent->totals.counters[scan::Counter::matches]), parentId)};
  }
  if (predicateContainsKind(definition.predicate, PredicateKind::source))
    return Refusal{format(u"#{} uses a \"from source\" condition on the results of #{}", id, parentId)};

  auto parentDefinition = draftOfSession(parentId);
  if (!parentDefinition) return parentDefinition.refusal();
  SearchDefinition combined = std::move(*parentDefinition);
  if (predicateTestsText(definition.predicate) && !guaranteesTextCondition(combined.predicate))
    return Refusal{format(
        u"#{} tests text on the lines #{} listed, but #{} found records by their fields - the combined "
        u"search "
        u"would also test their other lines",
        id, parentId, parentId)};
  combined.predicate = allOfPredicates(std::move(combined.predicate), std::move(definition.predicate));
  if (predicateNodeCount(combined.predicate) > kMaxPredicateNodes ||
      deepestGroupLevel(combined.predicate) > kMaxGroupDepth)
    return Refusal{format(u"The combined search would have more than {} conditions or {} nested levels",
                          kMaxPredicateNodes, kMaxGroupDepth)};
  if (auto problem = validateDefinition(combined)) return Refusal{std::move(problem->message)};
  return combined;
}

SearchService::Started SearchService::runAgain(std::uint64_t id) {
  const auto found =
      std::find_if(sessions_.begin(), sessions_.end(), [id](const auto& s) { return s->id == id; });
  if (found == sessions_.end()) return {0, u"That search is no longer available"};
  const std::shared_ptr<Session> old = *found;
  SessionState state = SessionState::notRun;
  {
    std::lock_guard lock(old->mutex);
    state = old->state;
  }
  if (state == SessionState::running) return {0, u"The search is still running"};
  if (closing_) return {0, u"Varnek is closing"};
  // A refinement runs again only within the session it was launched within: a request restored from
  // the last run or opened from a results file names a number another session may carry now.
  const SearchDefinition definition = definitionOfRequest(old->request);
  if (const SearchSource* refined = firstSessionSource(definition);
      refined != nullptr && (old->parent != refined->session || !findSession(refined->session)))
    return {0, format(u"The search #{} refined is no longer available", refined->session)};

  auto fresh = std::make_shared<Session>();
  fresh->request = old->request;
  fresh->maxStored = maxStored_;
  fresh->ranAgain = true;
  if (state != SessionState::notRun) {
    fresh->ranAgainFrom = id;
    return launch(std::move(fresh));
  }
  // A restored request that never ran gives way to its run. When the run is refused the request
  // comes back where it was, so that nothing the user had is lost by a refusal.
  const auto place = found - sessions_.begin();
  const std::vector<ClosureRecord> closuresBefore = closures_;
  recordClosure(*old, ClosureReason::replacedNotRun, 0);
  sessions_.erase(found);
  ++changeCounter_;
  Started started = launch(std::move(fresh));
  if (started.session == 0) {
    sessions_.insert(sessions_.begin() + std::min<std::ptrdiff_t>(place, std::ssize(sessions_)), old);
    closures_ = closuresBefore;
  }
  return started;
}

Checked<void> SearchService::setPinned(std::uint64_t id, bool pin, SearchRequest::Requester by) {
  const std::shared_ptr<Session> session = findSession(id);
  if (!session) return Refusal{format(u"There is no search #{} in Varnek any more (closed or evicted).", id)};
  if (session->pinned == pin) return {};
  if (!pin) {
    session->pinned = false;
    forgetPinnedFile(*session);
  } else {
    if (pinnedCount() >= kMaxPinnedSessions) {
      return Refusal{format(
          u"{} searches are pinned already (the most Varnek keeps) - unpin one you no longer need, or save "
          u"its evidence first; a pinned search is never dropped to make room.",
          kMaxPinnedSessions)};
    }
    session->pinned = true;
    session->pinnedBy = by;
    persistPinned(session);
  }
  ++changeCounter_;
  evictSessions();
  return {};
}

void SearchService::forgetPinnedFile(Session& session) {
  if (session.pinnedFile.empty()) return;
  // Only a file the service wrote into its own folder is ours to delete.
  if (!pinnedFolder_.empty() && isPathWithin(session.pinnedFile, pinnedFolder_))
    (void)deleteFileChecked(session.pinnedFile);
  session.pinnedFile.clear();
}

SearchService::HitPage SearchService::viewPage(std::uint64_t id, std::uint64_t offset) const {
  HitPage page;
  page.session = id;
  page.offset = offset;
  const std::shared_ptr<Session> session = findSession(id);
  if (!session) return page;
  std::vector<scan::Stored> copied;
  {
    std::lock_guard lock(session->mutex);
    page.total = session->hits.size();
    const std::uint64_t first = std::min(offset, page.total);
    const std::uint64_t taken = std::min(HitPage::kMaxHits, page.total - first);
    const auto begin = session->hits.begin() + static_cast<std::ptrdiff_t>(first);
    copied.assign(begin, begin + static_cast<std::ptrdiff_t>(taken));
  }
  page.hits.reserve(copied.size());
  for (std::size_t i = 0; i < copied.size(); ++i)
    page.hits.push_back(ResultEntry::of(copied[i], offset + i, *session->storage));
  return page;
}

std::optional<SourceRecord> SearchService::sourceRecord(std::uint64_t id, std::int32_t source) const {
  const std::shared_ptr<Session> session = findSession(id);
  if (!session) return std::nullopt;
  return session->storage->source(source);
}

std::shared_ptr<SearchScopeReader> SearchService::resultsForCapture(std::uint64_t id) const {
  const std::shared_ptr<Session> session = findSession(id);
  if (!session) return nullptr;
  // Read before the session's lock: no two of the locks are ever held at once.
  const ScopeKind kind = session->ledger->scopeKind();
  bool completed = false;
  bool truncated = false;
  std::u16string statusText;
  std::unordered_map<std::int32_t, std::uint64_t> hitCounts;
  {
    std::lock_guard lock(session->mutex);
    if (!hasRun(session->state)) return nullptr;
    completed = session->state == SessionState::completed;
    truncated = session->truncated;
    statusText = session->statusText;
    if (kind != ScopeKind::plain) {
      for (const scan::Stored& hit : session->hits) ++hitCounts[hit.source];
    }
  }
  std::vector<std::int32_t> listed;
  if (kind == ScopeKind::sequenceOrFileName) {
    for (const auto& [source, count] : hitCounts) {
      if (source >= 0) listed.push_back(source);
    }
    std::sort(listed.begin(), listed.end());
  } else {
    const std::vector<ScopeTarget> targets = session->ledger->targets();
    for (std::size_t i = 0; i < targets.size(); ++i) {
      if (targets[i].inScope) listed.push_back(static_cast<std::int32_t>(i));
    }
  }
  return makeScopeReader(session->storage, session->ledger, std::move(listed), std::move(hitCounts),
                         !truncated, completed, std::move(statusText));
}

}  // namespace qv

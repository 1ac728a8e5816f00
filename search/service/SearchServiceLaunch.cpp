// How a request becomes a running session: checks, the definition, its compiled query and the scans
// over what it names. A refusal discards everything built for the session.

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "documents/goto/LocalTimeToUtc.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/custom/CustomFormatStore.h"
#include "search/analysis/SessionAnalysis.h"
#include "search/analysis/SessionEventFeed.h"
#include "search/analysis/ValidateAnalysisRequest.h"
#include "search/checks/DefinitionChecks.h"
#include "search/describe/DefinitionDescription.h"
#include "search/describe/RequestDescription.h"
#include "search/eventscan/EventScan.h"
#include "search/filescan/FileScan.h"
#include "search/filesearch/FileSearchService.h"
#include "search/folderscan/FolderRoot.h"
#include "search/launch/RequestDefinition.h"
#include "search/launch/SourceMask.h"
#include "search/refine/RefineScan.h"
#include "search/reread/RecordReopener.h"
#include "search/service/DocumentSourceRecord.h"
#include "search/service/ISearchWorkspace.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveFailure.h"

namespace qv {
namespace {

using Started = SearchService::Started;

constexpr std::u16string_view kClosingText = u"Varnek is closing";
constexpr std::u16string_view kInvalidSearchText = u"Invalid search";

// A session number of 0 tells the caller that nothing started; the message is then what the user
// reads.
Started refusal(std::u16string message) {
  return {0, std::move(message)};
}

// The one conversion for the simple time window, the compiled predicate and the analysis, so a
// local time means the same UTC instant in all three. It gives none when the time cannot be
// converted.
std::optional<std::int64_t> launchLocalToUtc(std::int64_t localTicks) {
  return localTimeToUtcTicks(localTicks);
}

// The checks of a request without a definition, before it becomes one.
Checked<void> checkSimpleRequest(const SearchRequest& request) {
  // A time bound alone is enough to search; the text may then stay empty.
  if (request.query.text.empty() && !request.from && !request.to && !request.last)
    return Refusal(u"Type something to find, or set a time range");
  // The comparison is strict, so a From equal to To is refused as well. A range with one bound
  // passes.
  if (request.from && request.to && !(*request.from < *request.to))
    return Refusal(u"The time range is empty: From must be before To");
  // A relative span excludes fixed bounds. A span of 0 gets past the first check because the
  // optional is set, so it is caught here.
  if (request.last && (request.from || request.to || *request.last == 0 ||
                       *request.last > static_cast<std::uint64_t>(kMaxRelativeSpanTicks)))
    return Refusal(u"The relative time range is not valid");
  return {};
}

// Names the first custom format that cannot be resolved. Without a store each custom format counts
// as not installed. The message counts sources from 1: a problem at index 2 reads "Source 3".
Checked<void> checkCustomFormats(const SearchDefinition& definition, const CustomFormatStore* store) {
  for (std::size_t i = 0; i < definition.sources.size(); ++i) {
    for (const std::u16string& id : definition.sources[i].formats) {
      const std::optional<FormatReference> reference = formatIdFromText(id);
      // An id that does not parse and a format that is not custom are passed over; this check is
      // about installed profiles alone.
      if (!reference || reference->kind != kFormatCustom) continue;
      if (store != nullptr && store->entryById(reference->customId) != nullptr) continue;
      return Refusal(
          format(u"Source {}: the custom format \"{}\" is not installed - install it, or remove it from the "
                 u"source's formats",
                 i + 1, reference->customId));
    }
  }
  return {};
}

// At most one text or regular-expression condition of the line, at most one time condition, under an
// all group: the scans then take a plain matcher and window and can use their fast paths.
bool isSimpleQuery(const PredicateNode& root) {
  // Any other root kind needs the compiled predicate, because a matcher plus a window can only
  // express that both must hold.
  if (root.kind != PredicateKind::all) return false;
  int texts = 0;
  int times = 0;
  for (const PredicateNode& child : root.children) {
    if ((child.kind == PredicateKind::text || child.kind == PredicateKind::regex) &&
        child.scope == TextScope::line) {
      ++texts;
    } else if (child.kind == PredicateKind::time) {
      ++times;
    } else {
      // A nested group, a text looked for outside the line or another kind of condition cannot be
      // put into a plain matcher and window.
      return false;
    }
  }
  // One line text with one time condition counts 1 and 1 and is simple; two texts count 2 and take
  // the compiled predicate. A time condition alone is simple too.
  return texts <= 1 && times <= 1;
}

// Relies on isSimpleQuery having accepted the root: a second text or time child would overwrite
// what the first one set. With no text child, the context's matcher and query are left as they
// were.
Checked<void> setUpSimpleQuery(const PredicateNode& root, scan::ScanContext& context) {
  for (const PredicateNode& child : root.children) {
    if (child.kind == PredicateKind::time) {
      context.hasTimeWindow = true;
      context.timeWindow.fromLocal = child.from;
      context.timeWindow.toLocal = child.to;
      // The window carries each bound in local time and in UTC. A missing bound stays missing in
      // both, which leaves that side open.
      if (child.from) context.timeWindow.fromUtc = launchLocalToUtc(*child.from);
      if (child.to) context.timeWindow.toUtc = launchLocalToUtc(*child.to);
      continue;
    }
    SearchQuery query;
    query.text = child.text;
    query.regex = child.kind == PredicateKind::regex;
    query.matchCase = child.matchCase;
    // The matcher is built before the query is moved into the context. A pattern that does not
    // compile ends the launch here, with a general text if the matcher gives no reason.
    auto matcher = makeTextMatcher(query);
    if (!matcher)
      return Refusal(matcher.problem().empty() ? std::u16string(kInvalidSearchText) : matcher.problem());
    context.matcher = std::move(*matcher);
    context.query = std::move(query);
  }
  return {};
}

// Two rules rest on this count: a live analysis accepts no earlier search as a source, and a
// launch accepts at most one.
std::size_t sessionSourceCount(const SearchDefinition& definition) {
  return static_cast<std::size_t>(
      std::count_if(definition.sources.begin(), definition.sources.end(),
                    [](const SearchSource& source) { return source.kind == SourceKind::session; }));
}

std::u16string_view emptyScopeText(const SearchDefinition& definition) {
  const bool oneSource = definition.sources.size() == 1 && definition.sources[0].kind == SourceKind::source;
  return oneSource ? u"That source is not open any more"
                   : u"No open source matches - open a file or an event log first";
}

// Call it after addFolderScan, which sets the `diskScope` read here, and before the job is
// scheduled. One lock covers totals, state and start time, so a reader holding the mutex does not
// see a running session without its totals.
void markRunning(SearchSession& session, std::size_t scans, std::uint64_t scopeBytes) {
  std::lock_guard lock(session.mutex);
  session.totals.sources = scans;
  // What the disk adds is not known before it is read: a total of the open files alone would be
  // passed, so a search that reads the disk has none.
  session.totals.scopeBytes = session.diskScope ? 0 : scopeBytes;
  session.state = SessionState::running;
  session.started = preciseNow();
}

// Used once the request has passed its checks, so a request with neither definition nor text is
// one that has a time bound; hence the fixed last title.
std::u16string launchTitle(const SearchRequest& request) {
  if (request.definition) return describeDefinition(*request.definition);
  if (!request.query.text.empty()) return request.query.text;
  return u"time range";
}

}  // namespace

// What the disk part of a search reads: the folders it names, and the open files the folder scan
// leaves to their tabs.
struct SearchService::DiskScope {
  // Empty when the search names no folder; the two sets below then stay empty and no folder scan
  // is added.
  std::vector<FolderRoot> roots;
  // The paths of all open documents, whether or not the search covers them.
  std::unordered_set<std::u16string> listedPaths;
  // The part of `listedPaths` that a source covers. With a.log in scope and b.log out of scope,
  // both open, `listedPaths` holds both and this set holds a.log alone.
  std::unordered_set<std::u16string> doNotQueue;
};

// Gives one entry for each source record, in the storage's order and even when no reader can be
// bound, because stored hits name their source by its index in that table.
std::vector<scan::RefineSource> SearchService::refineSourcesOf(const Storage& parentStorage,
                                                               ISearchWorkspace* workspace) {
  std::vector<scan::RefineSource> sources;
  for (const SourceRecord& record : parentStorage.sources()) {
    scan::RefineSource source;
    source.documentId = record.documentId;
    source.eventTab = record.event;
    source.name = record.displayName;
    // A record without a document id that is no event tab came from a file read from disk, so it
    // can be opened again by path.
    source.rereadable = record.documentId == 0 && !record.event;
    DocumentSession* document = record.documentId != 0 && workspace != nullptr
                                    ? workspace->findEntryById(static_cast<std::uint32_t>(record.documentId))
                                    : nullptr;
    // A tab whose content changed since the search has another generation, and the positions of
    // the stored hits would point into different text. Such a source stays unbound.
    if (document != nullptr && document->isOpen() && document->generation() == record.contentGeneration) {
      // A source that cannot be duplicated is left unbound as well; the caller gets no error here.
      if (auto duplicate = document->duplicateSource()) {
        auto reader = std::make_unique<scan::RefineReader>();
        reader->source = std::move(*duplicate);
        reader->encoding = document->encoding();
        reader->dataEnd = document->size();
        reader->lineLimit = document->options().lineLimit;
        reader->format = document->format();
        source.bound = std::move(reader);
      }
    }
    sources.push_back(std::move(source));
  }
  return sources;
}

SearchService::Started SearchService::startRequest(SearchRequest request) {
  if (closing_) return refusal(std::u16string(kClosingText));
  auto session = std::make_shared<Session>();
  session->request = std::move(request);
  session->maxStored = maxStored_;
  return launch(std::move(session));
}

SearchService::Started SearchService::startSearch(SearchRequest request, const AnalysisRequest& analysis) {
  if (closing_) return refusal(std::u16string(kClosingText));
  // The analysis is validated before a session exists, so a bad one costs nothing to refuse.
  auto aggregation = validateAnalysisRequest(analysis);
  if (!aggregation) {
    const std::u16string& message = aggregation.problem();
    return refusal(u"The analysis: " + (message.empty() ? std::u16string(u"not valid") : message));
  }
  auto session = std::make_shared<Session>();
  session->request = std::move(request);
  session->maxStored = maxStored_;
  // A set `analysis` is what the later stages test: launch and definitionToLaunch refuse the
  // searches that cannot feed it, prepareQuery puts it in the scan context, and addEventTabScans
  // gives each event scan a feed to it.
  session->analysis = std::make_shared<SessionAnalysis>(std::move(*aggregation), launchLocalToUtc);
  return launch(std::move(session));
}

scan::FolderOpenOptions SearchService::openOptionsOf(const CustomFormatStore* store) const {
  scan::FolderOpenOptions options = workspace_ ? workspace_->defaultOpenOptions() : scan::FolderOpenOptions{};
  // A fixed copy of the profiles: the store may reload on the window thread while workers probe.
  if (store != nullptr) options.probe.customFormats = std::make_shared<CustomProfileList>(store->profiles());
  if (workspace_ != nullptr) options.probe.folderConfiguration = workspace_->folderConfigurations();
  return options;
}

// The session joins the list only in `post`, so until then a refusal just drops the last
// references to it. The stages depend on their order: definitionToLaunch sets the open options the
// folder scan copies, and addRefineScans replaces parts of the context that prepareQuery filled.
SearchService::Started SearchService::launch(std::shared_ptr<Session> session) {
  // Replaced before anything reads it, since the file-name search, the reopener and the folder
  // scan all take the filter from the request.
  session->request.accessFilter = effectiveAccessFilter(
      session->request.accessFilter, session->request.requester == SearchRequest::Requester::aiClient);
  const SearchRequest& request = session->request;
  // A folder-names request that carries a definition does not branch off here; it goes through the
  // general stages below.
  if (request.scope == SearchRequest::Scope::folderNames && !request.definition) {
    if (session->analysis) return refusal(u"File-name results have no lines to analyze");
    return launchFolder(std::move(session));
  }
  auto checked = definitionToLaunch(*session);
  if (!checked) return refusal(checked.problem());
  const SearchDefinition& definition = *checked;
  if (definition.sequence) return launchSequence(std::move(session), definition);
  // Guarantees that the loop in addRefineScans meets at most one parent, whose storage this
  // session then takes over.
  if (sessionSourceCount(definition) >= 2) return refusal(u"Search within one earlier search at a time");

  auto job = std::make_shared<Job>(session, executor_, notifier_);
  if (auto prepared = prepareQuery(*session, definition, *job); !prepared) return refusal(prepared.problem());
  if (auto refined = addRefineScans(*session, definition, *job); !refined) return refusal(refined.problem());
  // The roots must be known before the open files are visited: addDocumentScans fills the two path
  // sets only when there are roots, and addFolderScan then moves the whole scope away, so it comes
  // last.
  DiskScope disk{diskScopeRoots(definition), {}, {}};
  const std::uint64_t scopeBytes = addDocumentScans(*session, definition, disk, *job);
  addEventTabScans(*session, definition, disk, *job);
  addFolderScan(*session, std::move(disk), *job);
  // Open files and tabs outside the scope add no scan, nor do files that could not be duplicated.
  if (job->scans.empty()) return refusal(std::u16string(emptyScopeText(definition)));
  markRunning(*session, job->scans.size(), scopeBytes);
  // `request` refers into the session, which outlives the move of its pointer. The lambda holds
  // the job until `post` has scheduled it.
  return post(std::move(session), launchTitle(request), [job] { job->schedule(); });
}

Checked<SearchDefinition> SearchService::definitionToLaunch(Session& session) const {
  const SearchRequest& request = session.request;
  // These checks suit the plain fields of a request; one with a definition is covered by
  // validateDefinition below, which both kinds pass.
  if (!request.definition) {
    if (auto simple = checkSimpleRequest(request); !simple) return simple.refusal();
  }
  SearchDefinition definition = definitionOfRequest(request);
  if (auto problem = validateDefinition(definition)) return Refusal(std::move(problem->message));
  if (usesMetricSource(definition))
    return Refusal(
        u"Metric conditions are evaluated by alerts - a search does not read metric samples (the Metrics "
        u"View and "
        u"its range show them)");
  // Holding the shared pointer keeps this store alive while its formats are checked and its
  // profiles copied.
  const std::shared_ptr<const CustomFormatStore> store = workspace_ ? workspace_->customFormats() : nullptr;
  if (auto formats = checkCustomFormats(definition, store.get()); !formats) return formats.refusal();
  session.openOptions = openOptionsOf(store.get());

  const std::int64_t utcNow = preciseNow();
  // Relative times are fixed once, at launch, so all scans share one window: "the last hour"
  // started at 14:00 means from 13:00, however long the job runs. If the local time cannot be
  // computed, the UTC value stands in.
  definition = resolveRelativeTimes(std::move(definition), fileTimeToLocal(utcNow).value_or(utcNow));
  if (session.analysis) {
    if (definition.sequence)
      return Refusal(
          u"A sequence search cannot analyze as it searches - search, then analyze its stored members");
    if (sessionSourceCount(definition) > 0)
      return Refusal(
          u"A search within results cannot analyze as it searches - analyze the results it stored instead");
  }
  return definition;
}

Checked<void> SearchService::prepareQuery(Session& session, const SearchDefinition& definition,
                                          Job& job) const {
  // Compiled for simple queries too, although they drop the result: an invalid condition is then
  // refused in the same way on both paths.
  auto compiled = CompiledPredicate::compile(definition.predicate, launchLocalToUtc);
  if (!compiled)
    return Refusal(compiled.problem().empty() ? std::u16string(kInvalidSearchText) : compiled.problem());
  if (definitionHasRegex(definition)) session.regexDialect = std::u16string(kRegexDialect);

  scan::ScanContext& context = job.context;
  // A starting value: addRefineScans replaces it, and the ledger set below, when the search
  // refines an earlier one.
  context.resultAllowance = session.maxStored;
  context.prefilterAllowed = prefilterAllowed_;
  context.hitGuard = session.request.hitGuard;
  context.ledger = session.ledger;
  context.analysis = session.analysis;
  context.analysisNeedsFields = session.analysis && session.analysis->needsFields();
  // On this path the context gets a matcher and no predicate; below it gets the predicate, plus a
  // time window when the predicate has one.
  if (isSimpleQuery(definition.predicate)) return setUpSimpleQuery(definition.predicate, context);
  job.predicate = std::make_shared<const CompiledPredicate>(std::move(*compiled));
  context.predicate = job.predicate;
  if (job.predicate->hasWindow) {
    context.hasTimeWindow = true;
    context.timeWindow = job.predicate->window;
  }
  return {};
}

Checked<void> SearchService::addRefineScans(Session& session, const SearchDefinition& definition,
                                            Job& job) const {
  scan::ScanContext& context = job.context;
  for (std::size_t i = 0; i < definition.sources.size(); ++i) {
    if (definition.sources[i].kind != SourceKind::session) continue;
    const std::shared_ptr<Session> parent = findSession(definition.sources[i].session);
    if (!parent) return Refusal(u"The parent search is no longer available - run it again first");
    std::vector<scan::Stored> parentHits;
    std::uint64_t parentMatches = 0;
    bool parentTruncated = false;
    {
      // The state check and the copies share one lock, so hits, match count and truncation belong
      // to the same finished search. A cancelled parent passes, with the hits it kept.
      std::lock_guard lock(parent->mutex);
      if (parent->state == SessionState::notRun || parent->state == SessionState::running)
        return Refusal(u"Wait for the parent search to finish");
      parentHits = parent->hits;
      parentMatches = parent->totals.counters[scan::Counter::matches];
      parentTruncated = parent->truncated;
      if (parent->sequenceSearch) job.parentSequences = parent->sequences;
    }
    if (parent->folderSearch)
      return Refusal(u"Folder results cannot be refined - search the folder again with the combined query");
    if (parent->sequenceSearch) {
      session.sequenceSearch = true;
      session.sequenceSteps = parent->sequenceSteps;
      job.refinesSequence = true;
      // A copy, because the vector itself is moved into the refine scan further down.
      job.parentHits = parentHits;
      context.resultAllowance = parentHits.size();
    }
    // The source numbers in the parent's hits are indexes into the parent's table, so the new
    // session must use that same storage.
    session.storage = parent->storage;
    context.sourceTable = parent->storage;
    session.parent = parent->id;
    session.ledger->setScopeKind(ScopeKind::withinResults);
    // The scans get no ledger, because the scope is settled here: it is the sources that have at
    // least one stored hit in the parent.
    context.ledger = nullptr;
    for (const scan::Stored& hit : parentHits) session.ledger->markInScope(hit.source);
    // Counted now, since the hits are moved away before the message below needs the number.
    const std::uint64_t stored = parentHits.size();
    // Sources no tab shows any more (files of a folder scan) are read again from disk, checked first.
    auto reopener = std::make_shared<RecordReopener>(parent->storage->sources(), parent->openOptions.probe,
                                                     session.stop, session.request.accessFilter);
    // The last argument is the bit of this source in the definition: index 0 gives 1, index 3
    // gives 8. The remainder keeps the shift below 32, where it would be undefined, so index 33
    // shares bit 2 with index 1.
    auto refine = std::make_unique<scan::RefineScan>(std::move(parentHits),
                                                     refineSourcesOf(*parent->storage, workspace_),
                                                     std::move(reopener), 1u << (i % 32));
    if (parentTruncated)
      refine->message = format(
          u"searched within the {} stored results of #{} (it found {}) - narrow that search to refine every "
          u"match",
          formatThousands(stored), parent->id, formatThousands(parentMatches));
    job.scans.push_back(std::move(refine));
  }
  return {};
}

// Adds up the sizes of the files that got a scan; files out of scope or unreadable count nothing.
std::uint64_t SearchService::addDocumentScans(Session& session, const SearchDefinition& definition,
                                              DiskScope& disk, Job& job) const {
  std::uint64_t scopeBytes = 0;
  const std::vector<std::uint32_t> documentIds =
      workspace_ ? workspace_->allDocumentIds() : std::vector<std::uint32_t>{};
  for (const std::uint32_t documentId : documentIds) {
    DocumentSession* document = workspace_->findEntryById(documentId);
    if (document == nullptr || !document->isOpen()) continue;
    std::u16string formatId = document->formatIdText();
    const std::uint32_t mask = sourceMaskOf(definition, disk.roots, document->path(), formatId);
    // An open file is never read again from disk by the folder scan.
    if (!disk.roots.empty()) disk.listedPaths.insert(document->path());
    // A mask of 0 means that no source covers this file. Its path is already in `listedPaths` by
    // then, but it must not reach `doNotQueue`.
    if (mask == 0) continue;
    if (!disk.roots.empty()) disk.doNotQueue.insert(document->path());
    // The scan reads through its own duplicate of the source. When that fails, the file goes into
    // the ledger as failed and the search continues with the others.
    auto reader = document->duplicateSource();
    if (!reader) {
      session.ledger->add(makeScopeEntry(document->path(), ScopeOutcome::failed,
                                         u"the open file could not be read: " + errorText(reader.error()),
                                         mask));
      continue;
    }
    const std::int32_t index =
        session.storage->addSource(documentSourceRecord(*document, std::move(formatId), mask));
    session.ledger->markInScope(index);
    const SharedDocumentLiveState& live = document->liveState();
    // Taken before the reader is moved into the scan. The move hands over the pointer and leaves
    // the object where it is, so the reference still holds for followDecoding below.
    FileSource& source = **reader;
    auto fileScan = std::make_unique<scan::FileScan>(
        std::move(*reader), document->encoding(), document->size(), document->options().lineLimit,
        document->format(), live, live ? live->formatRevision.load() : 0, index, document->fileName(),
        document->timeLookups().timeIndex(), document->timeLookups().timeKey());
    fileScan->setSourceBits(mask);
    // A decoding that has stopped takes precedence: its reason is reported and the scan does not
    // follow it. A document decoded whole needs neither call.
    if (const ArchiveFailure stop = document->readStopped(); stop != ArchiveFailure::None)
      fileScan->setStopReason(archiveErrorText(stop));
    else if (!document->decodedWhole())
      fileScan->followDecoding(source);
    scopeBytes += document->size();
    job.scans.push_back(std::move(fileScan));
  }
  return scopeBytes;
}

void SearchService::addEventTabScans(Session& session, const SearchDefinition& definition,
                                     const DiskScope& disk, Job& job) const {
  if (!workspace_) return;
  for (SearchEventTab& tab : workspace_->eventTabs()) {
    const std::uint32_t mask = sourceMaskOf(definition, disk.roots, tab.address, u"");
    if (mask == 0) continue;
    // The source record is made from the tab before the scan below moves the rows, messages and
    // display name out of it.
    const std::int32_t index = session.storage->addSource(eventTabSourceRecord(tab, mask));
    session.ledger->markInScope(index);
    auto eventScan =
        std::make_unique<scan::EventScan>(std::move(tab.rows), tab.generation, std::move(tab.requestMessages),
                                          tab.rowsLeftByPausedViews, index, mask, std::move(tab.displayName));
    eventScan->setMatchAll(matchAll());
    // Each event scan gets its own feed, and all feeds lead to the session's one analysis.
    if (session.analysis)
      eventScan->setAnalysis(std::make_shared<SessionEventFeed>(session.analysis),
                             job.context.analysisNeedsFields);
    job.scans.push_back(std::move(eventScan));
  }
}

// Takes the scope by value and empties it, so the test for roots has to come before the first
// move.
void SearchService::addFolderScan(Session& session, DiskScope disk, Job& job) const {
  if (disk.roots.empty()) return;
  auto folderScan = std::make_unique<scan::FolderScan>(std::move(disk.roots), folderLimits_);
  // A copy, so the shallower detection set below stays with this scan. The session keeps its own
  // options, which a later refinement uses to reopen files.
  folderScan->openOptions = session.openOptions;
  // The scan takes each file's chosen format and shows none of the detector's candidates.
  folderScan->openOptions.probe.detection = DetectionDepth::choiceOnly;
  folderScan->skipReparsePoints = session.request.requester == SearchRequest::Requester::aiClient;
  folderScan->accessFilter = session.request.accessFilter;
  folderScan->listedPaths = std::move(disk.listedPaths);
  folderScan->doNotQueue = std::move(disk.doNotQueue);
  job.scans.push_back(std::move(folderScan));
  // Tells markRunning to leave the byte total at 0.
  session.diskScope = true;
}

// File-name searches share one service that runs one search at a time, so a new one first ends the
// earlier. Having no scans, this path sets the running state, adds the session and adds the job
// entry itself.
SearchService::Started SearchService::launchFolder(std::shared_ptr<Session> session) {
  const SearchRequest& request = session->request;
  if (request.query.text.empty()) return refusal(u"Type what to find");
  if (request.folder.empty()) return refusal(u"Choose a folder to search");
  // The service is made at the first folder search and then kept, so an executor or worker count
  // set later does not reach it.
  TaskExecutor* fileExecutor = fileSearchExecutor_ ? fileSearchExecutor_() : nullptr;
  if (fileExecutor == nullptr && !fileSearch_) return refusal(u"Folder search is not available here");
  if (!fileSearch_)
    fileSearch_ = std::make_unique<FileSearchService>(
        *fileExecutor, static_cast<std::uint32_t>(fileSearchWorkers_), notifier_);
  // Session numbers start at 1, so the initial 0 finds nothing.
  if (const std::shared_ptr<Session> earlier = findSession(fileSearchSession_)) {
    earlier->stop->store(true);
    // Must run while `fileSearchSession_` and `fileSearchTaken_` still belong to the earlier
    // search, so that its last results go to it.
    pumpSearchJob();
    // The cancel reaches the file-name search's task only later; its results then belong to the new
    // search, so the earlier session ends here with what it took.
    if (earlier->isRunning())
      earlier->end(SessionState::cancelled, std::u16string(kCancelledKeptText), preciseNow());
  }
  session->folderSearch = true;
  session->ledger->setScopeKind(ScopeKind::sequenceOrFileName);
  {
    std::lock_guard lock(session->mutex);
    session->state = SessionState::running;
    session->started = preciseNow();
  }
  FileSearchQuery query;
  query.folder = request.folder;
  query.recursive = request.recursive;
  query.namePatterns = request.query.text;
  // An AI client's request carries the rules of what it may read; the file-name search asks them too.
  if (request.accessFilter) {
    // The filter is captured itself, not through the request, because the query is moved into the
    // service and is used after this method returns.
    query.accessFilter = [filter = request.accessFilter](std::u16string_view path) {
      return filter->mayRead(path);
    };
  }
  const std::uint64_t id = addSession(session);
  // The notifier may fire from another thread at once, but `pump` runs on this window thread, so
  // it cannot run before the two fields below name the new search.
  fileSearch_->start(std::move(query));
  fileSearchSession_ = id;
  fileSearchTaken_ = 0;
  addJobEntry(session, describeQuery(request, session->regexDialect));
  return {id, {}};
}

}  // namespace qv

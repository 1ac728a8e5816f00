/*
 * Keeps the list of search sessions and brings their results to the window. post lists a session
 * and starts its work; pump then takes in file-search hits, ended searches, results tasks and
 * analyses, and returns whether anything changed. Jobs on worker threads write to the sessions
 * too, so the fields they share are read under each session's mutex, while the list itself has no
 * lock and needs its callers on one thread. evictSessions trims the list after additions and
 * changes, sparing pinned, shown, running and leased sessions.
 */
#include "search/service/SearchService.h"
#include "search/analysis/SessionAnalysis.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "jobs/joblist/JobList.h"
#include "search/filesearch/FileSearchService.h"

namespace qv {
namespace {

using scan::Counter;

std::u16string fileHitText(const FileSearchService::Hit& hit) {
  return format(u"{}, modified {}", formatByteSize(hit.size), formatLocalTime(hit.modified, true, false));
}

// A running or not-run state falls to the default word; noticeEnd returns early for both, so its
// notices do not use it.
std::u16string_view endedStateWord(SessionState state) {
  switch (state) {
    case SessionState::completed:
      return u"completed";
    case SessionState::cancelled:
      return u"cancelled";
    case SessionState::failed:
      return u"failed";
    case SessionState::incomplete:
      return u"incomplete";
    default:
      return u"searching";
  }
}

// Gives an empty match at the position asked, without looking at the text: a find from 12 begins
// and ends at 12.
class MatchAll final : public TextMatcher {
 public:
  Result<TextMatch> find(std::u16string_view, std::uint64_t from) override {
    return TextMatch{from, from, true};
  }
  Result<TextMatch> findLast(std::u16string_view, std::uint64_t before) override {
    return TextMatch{before, before, true};
  }
};

}  // namespace

SearchService::SearchService(ISearchWorkspace* workspace, TaskExecutor* executor, Setup setup)
    : workspace_(workspace),
      executor_(executor),
      notifier_(std::move(setup.notifier)),
      jobs_(setup.jobs),
      savedSearchLookup_(std::move(setup.savedSearchLookup)),
      pinnedRedactor_(std::move(setup.pinnedRedactor)),
      folderLimits_(setup.folderLimits),
      keepLimit_(setup.keepLimit),
      maxStored_(setup.maxStored),
      maxRunning_(setup.maxRunning),
      sequenceStepLimit_(setup.sequenceStepLimit),
      interactiveSpeed_(setup.interactiveSpeed) {}

SearchService::~SearchService() = default;

std::unique_ptr<TextMatcher> SearchService::matchAll() {
  return std::make_unique<MatchAll>();
}

// The setting is bounded before the cast to unsigned: 0 and -5 both become 1, where a bare cast
// would turn -5 into a huge limit.
std::uint64_t SearchService::keepLimitOf(std::int64_t setting) {
  return static_cast<std::uint64_t>(
      std::clamp<std::int64_t>(setting, 1, static_cast<std::int64_t>(kMaxKeepLimit)));
}

// Makes room, lists the session, and runs the work last, so that it starts with the id and job
// entry in place. Running searches are counted from the newest back: with a limit of 3 and
// sessions 1 to 4 running, 4 and 3 go on while 2 and 1 are told to stop, which leaves a place for
// the new one. The stop is only a request, so more than the limit may run for a moment.
SearchService::Started SearchService::post(std::shared_ptr<Session> session, std::u16string title,
                                           const std::function<void()>& work) {
  const std::uint64_t limit = std::max<std::uint64_t>(maxRunning_, 1);
  std::uint64_t running = 0;
  for (auto it = sessions_.rbegin(); it != sessions_.rend(); ++it) {
    if (!(*it)->isRunning()) continue;
    // This reaches a folder search too: pumpSearchJob sees the flag and cancels the file search
    // behind it.
    if (++running >= limit) (*it)->stop->store(true);
  }
  const std::uint64_t id = addSession(session);
  addJobEntry(session, std::move(title));
  if (work) work();
  return {id, {}};
}

// Ids come from a rising counter and sessions are added at the back, so the list runs from oldest
// to newest. Trimming depends on that order.
std::uint64_t SearchService::addSession(std::shared_ptr<Session> session) {
  session->id = nextSessionId_++;
  session->maxStored = maxStored_;
  const std::uint64_t id = session->id;
  sessions_.push_back(std::move(session));
  ++changeCounter_;
  // Called after the session is added, so it counts towards the limit; as the newest it cannot be
  // trimmed itself.
  evictSessions();
  return id;
}

// Gives a shared pointer, so a session stays alive for its holder even after it leaves the list;
// null when the id is not listed.
std::shared_ptr<SearchService::Session> SearchService::findSession(std::uint64_t id) const {
  const auto it =
      std::find_if(sessions_.begin(), sessions_.end(), [id](const auto& s) { return s->id == id; });
  return it == sessions_.end() ? nullptr : *it;
}

// The one file search feeds a single session. Without this test, cancelling an older folder
// session would stop the search of a newer one.
bool SearchService::isFileSearchFeeding(std::uint64_t id) const {
  return fileSearch_ != nullptr && fileSearchSession_ == id;
}

// Only asks for the stop. The state changes later, in the job's next slice, or in pumpSearchJob
// for the session the file search feeds.
void SearchService::cancelSearch(std::uint64_t id) {
  const std::shared_ptr<Session> session = findSession(id);
  if (!session) return;
  session->stop->store(true);
  if (session->folderSearch && isFileSearchFeeding(id)) fileSearch_->cancel();
}

bool SearchService::closeSearch(std::uint64_t id, ClosureReason reason) {
  const auto it =
      std::find_if(sessions_.begin(), sessions_.end(), [id](const auto& s) { return s->id == id; });
  if (it == sessions_.end()) return false;
  // A reference of its own keeps the session valid past the erase below.
  const std::shared_ptr<Session> session = *it;
  recordClosure(*session, reason, 0);
  session->stop->store(true);
  if (session->folderSearch && isFileSearchFeeding(id)) fileSearch_->cancel();
  // Ended here because pump no longer reaches a session that has left the list; jobFinished keeps
  // the entry from being ended twice.
  if (jobs_ != nullptr && session->jobId != 0 && !session->jobFinished) {
    jobs_->finish(session->jobId, JobStatus::Cancelled, u"Closed", preciseNow());
    session->jobFinished = true;
  }
  forgetPinnedFile(*session);
  // Uses the iterator found at the top, so nothing in between may add to or remove from sessions_.
  sessions_.erase(it);
  ++changeCounter_;
  return true;
}

// The ids are gathered first because closeSearch erases from sessions_, which would break a loop
// over it.
void SearchService::closeAllUnpinned() {
  std::vector<std::uint64_t> ids;
  for (const auto& session : sessions_) {
    if (session->id != 0 && !session->pinned) ids.push_back(session->id);
  }
  for (const std::uint64_t id : ids) closeSearch(id, ClosureReason::closed);
}

// Null for a session not in the list. The table is made on first use and shared with each lease,
// so a lease can be released even after the service is gone.
std::shared_ptr<SearchLease> SearchService::lease(std::uint64_t id) {
  if (!findSession(id)) return nullptr;
  if (!leases_) leases_ = std::make_shared<LeaseTable>();
  return std::make_shared<SearchLease>(leases_, id);
}

// Copies the rows and members asked for under the session's lock and builds the page after
// releasing it, so a job merging hits waits only for the copy. With 25 sequences, offset 20 and
// count 10, at most 5 are taken; an offset past the end gives no sequences but still the total.
SequencePage SearchService::resultPage(std::uint64_t id, std::uint64_t offset, std::uint64_t count) const {
  SequencePage page;
  page.session = id;
  page.offset = offset;
  const std::shared_ptr<Session> session = findSession(id);
  if (!session) return page;
  std::vector<SequenceRow> rows;
  std::vector<std::vector<scan::Stored>> members;
  std::vector<std::uint64_t> firstIndexes;
  {
    std::lock_guard lock(session->mutex);
    page.total = session->sequences.size();
    const std::uint64_t first = std::min(offset, page.total);
    const std::uint64_t taken = std::min({count, SequencePage::kMaxSequences, page.total - first});
    for (std::uint64_t i = first; i < first + taken; ++i) {
      const SequenceRow& row = session->sequences[i];
      rows.push_back(row);
      // Both ends are held to the hits stored, so a row reaching past them gives fewer members or
      // none.
      const std::size_t begin = std::min<std::size_t>(row.firstMember, session->hits.size());
      const std::size_t end = std::min<std::size_t>(begin + row.memberCount, session->hits.size());
      members.emplace_back(session->hits.begin() + static_cast<std::ptrdiff_t>(begin),
                           session->hits.begin() + static_cast<std::ptrdiff_t>(end));
      firstIndexes.push_back(begin);
    }
  }
  const Storage& storage = *session->storage;
  page.sources = storage.sources();
  const std::size_t keyCount = storage.keyCount();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SequencePageEntry entry;
    // There are rows only when the offset lies within the total, so this sum is the sequence's
    // index in the whole list.
    entry.index = offset + i;
    entry.start = rows[i].start;
    entry.end = rows[i].end;
    if (rows[i].keyText >= 0 && static_cast<std::size_t>(rows[i].keyText) < keyCount)
      entry.keys = storage.keys(rows[i].keyText);
    for (std::size_t m = 0; m < members[i].size(); ++m)
      entry.members.push_back(ResultEntry::of(members[i][m], firstIndexes[i] + m, storage));
    page.sequences.push_back(std::move(entry));
  }
  return page;
}

std::vector<ClosureRecord> SearchService::closuresFor(std::uint64_t id) const {
  std::vector<ClosureRecord> found;
  // 0 marks a closure that made room for no session, so asking for it must not return all of
  // those.
  if (id == 0) return found;
  for (const ClosureRecord& record : closures_) {
    if (record.forSession == id) found.push_back(record);
  }
  return found;
}

// Fills in the new session's id afterwards, for closures recorded with 0 before that session was
// numbered.
void SearchService::attributeClosures(const std::vector<std::uint64_t>& closed, std::uint64_t forSession) {
  for (ClosureRecord& closure : closures_) {
    if (std::find(closed.begin(), closed.end(), closure.session) != closed.end())
      closure.forSession = forSession;
  }
}

// Holds at most kMaxClosures records; the oldest is dropped for a new one.
void SearchService::recordClosure(const Session& session, ClosureReason reason, std::uint64_t forSession) {
  if (closures_.size() >= kMaxClosures) closures_.erase(closures_.begin());
  closures_.push_back({session.id, reason, preciseNow(), session.askedByAiClient(), forSession});
}

bool SearchService::pump() {
  // Runs first, so a folder search that ends here is told by the loop below in the same round.
  bool changed = pumpSearchJob();
  // Searches that ended are told before the saves, opens and analyses taken in below: those started
  // after the window saw the search end, and the status bar must end on the newest word.
  for (const auto& session : sessions_) {
    bool sessionChanged = false;
    {
      // The flag is taken and cleared in one locked step, and acted on after the lock is released
      // because noticeEnd locks the same mutex. A change that comes later sets it again for the
      // next round.
      std::lock_guard lock(session->mutex);
      sessionChanged = session->changed;
      session->changed = false;
    }
    if (sessionChanged) {
      finishSession(*session);
      noticeEnd(*session);
    }
    changed = changed || sessionChanged;
  }
  // The call stands left of the `||`, so it runs even when a change was already found; the other
  // way round it would be skipped.
  changed = pumpResultsTasks() || changed;
  changed = pumpAnalyses() || changed;
  // After the results tasks were taken in, so that a pinned save that failed is started again at once.
  for (const auto& session : sessions_)
    if (session->pinned && session->pinnedFile.empty() && !session->pinnedWriteStarted)
      persistPinned(session);
  if (changed) {
    ++changeCounter_;
    // A session that was running when the list outgrew its limit may have ended by now and can be
    // trimmed.
    evictSessions();
  }
  return changed;
}

std::vector<SearchService::FinishedNotice> SearchService::takeEvents() {
  std::vector<FinishedNotice> taken = std::move(events_);
  // A moved-from vector has no promised content, so it is cleared to keep a notice from being
  // handed out twice.
  events_.clear();
  return taken;
}

void SearchService::noticeEnd(Session& session) {
  if (session.endNoticed || session.id == 0) return;
  // The state is copied, so the lock is free before summaryText looks the session up again.
  SessionState state = SessionState::notRun;
  {
    std::lock_guard lock(session.mutex);
    state = session.state;
  }
  // A search restored from the last run has not run here, and one still running has not ended.
  if (state == SessionState::notRun || state == SessionState::running) return;
  // Set before the summary is asked for, so a later change brings no second notice, and a session
  // without a summary is not tried again.
  session.endNoticed = true;
  const std::optional<SessionSummary> summary = summaryText(session.id);
  if (!summary) return;
  FinishedNotice notice;
  // A failed or incomplete search sets neither flag; the word in the text tells the two apart.
  notice.succeeded = state == SessionState::completed;
  notice.cancelled = state == SessionState::cancelled;
  notice.session = static_cast<std::uint32_t>(session.id);
  notice.text = format(u"Search #{} {}: {}", session.id, endedStateWord(state), summary->summary);
  if (!summary->statusText.empty()) notice.text += u" - " + summary->statusText;
  events_.push_back(std::move(notice));
}

// Returns the oldest session that may go, or null. The two kinds are kept apart: false looks only
// at searches not asked by an AI client, not at both. The loop stops before the last session, so
// the newest is never chosen, and `i + 1` keeps the test right for an empty list, where `size() -
// 1` would wrap.
std::shared_ptr<SearchService::Session> SearchService::trimCandidate(bool aiClientOnly) const {
  for (std::size_t i = 0; i + 1 < sessions_.size(); ++i) {
    const std::shared_ptr<Session>& session = sessions_[i];
    if (session->askedByAiClient() != aiClientOnly) continue;
    if (session->pinned || session->id == shownSession_ || session->isRunning()) continue;
    if (leases_ && leases_->isLeased(session->id)) continue;
    return session;
  }
  return nullptr;
}

// Trims until the limit holds or no candidate is left, in which case the list stays over it for
// now. With a limit of 3, an AI client's session 2 among user sessions 1, 3 and 4 goes first
// although 1 is older, provided it is not pinned, shown, running or leased.
void SearchService::evictSessions() {
  while (sessions_.size() > keepLimit_) {
    const std::shared_ptr<Session> newest = sessions_.back();
    std::shared_ptr<Session> victim = trimCandidate(true);
    // An AI client's search makes room only among AI clients' searches.
    if (!victim && !newest->askedByAiClient()) victim = trimCandidate(false);
    if (!victim) return;
    recordClosure(*victim, ClosureReason::keptSessionsLimit, newest->id);
    // A session may end and be trimmed before a pump took its end: its job entry ends here then.
    finishSession(*victim);
    sessions_.erase(std::find(sessions_.begin(), sessions_.end(), victim));
    ++changeCounter_;
  }
}

// Sets the stop flags and marks running sessions cancelled at once, without waiting for their
// jobs. Sessions that had ended keep their state and text.
void SearchService::shutdown() {
  closing_ = true;
  for (const auto& task : resultsTasks_) task->file->cancelFlag->store(true);
  for (const auto& analysis : analyses_) analysis->stop();
  const std::int64_t now = preciseNow();
  for (const auto& session : sessions_) {
    session->stop->store(true);
    std::lock_guard lock(session->mutex);
    if (session->state != SessionState::running) continue;
    session->state = SessionState::cancelled;
    session->statusText = std::u16string(kClosingCancelledText);
    session->finished = now;
    session->changed = true;
  }
  if (fileSearch_) fileSearch_->cancel();
}

// Takes the file search's new hits and figures into the session it feeds. fileSearchTaken_ counts
// the hits already taken, which relies on the hit list growing only at its end: with 100 taken and
// 130 in the results, hits 100 to 129 are added.
bool SearchService::pumpSearchJob() {
  if (!fileSearch_) return false;
  const std::shared_ptr<Session> session = findSession(fileSearchSession_);
  if (!session) return false;
  if (session->stop->load() && fileSearch_->isRunning()) fileSearch_->cancel();
  const FileSearchService::Results copy = fileSearch_->results();

  std::vector<scan::Stored> fresh;
  {
    Storage& storage = *session->storage;
    // Hits with the same path share one source. The map starts from the sources already stored, so
    // a file met in an earlier round is not added twice.
    std::map<std::u16string, std::int32_t> indexByPath;
    const std::vector<SourceRecord> known = storage.sources();
    for (std::size_t i = 0; i < known.size(); ++i)
      indexByPath.emplace(known[i].path, static_cast<std::int32_t>(i));
    for (std::size_t i = fileSearchTaken_; i < copy.hits.size(); ++i) {
      const FileSearchService::Hit& hit = copy.hits[i];
      auto found = indexByPath.find(hit.path);
      if (found == indexByPath.end()) {
        SourceRecord record;
        record.displayName = std::u16string(fileNameOfPath(hit.path));
        record.path = hit.path;
        record.identity = hit.identity;
        record.size = hit.size;
        found = indexByPath.emplace(hit.path, storage.addSource(std::move(record))).first;
      }
      scan::Stored stored;
      stored.source = found->second;
      stored.textId = storage.addText(fileHitText(hit));
      // A match at 40 of length 6 becomes the range 40 to 46.
      stored.begin = hit.matchStart;
      stored.end = hit.matchStart + hit.matchLength;
      stored.lineStart = hit.matchStart;
      stored.recordStart = hit.matchStart;
      stored.exact = false;
      fresh.push_back(stored);
    }
  }
  fileSearchTaken_ = copy.hits.size();

  bool changed = false;
  // Sources and texts were added before this lock, so it is held only while totals, hits and state
  // change.
  std::lock_guard lock(session->mutex);
  // Set, not added to, because the copied figures cover the whole search so far.
  session->totals.counters[Counter::matches] = copy.found;
  session->totals.counters[Counter::bytesSearched] = copy.bytesSearched;
  session->totals.sourcesDone = copy.filesSearched;
  session->totals.sourcesIncomplete = copy.filesFailed;
  for (const scan::Stored& hit : fresh) {
    // Hits beyond maxStored are dropped and only mark the session truncated; the match total above
    // still counts what was found.
    if (session->hits.size() < session->maxStored) {
      session->hits.push_back(hit);
      changed = true;
    } else {
      session->truncated = true;
    }
  }
  session->truncated = session->truncated || copy.truncated;
  // Only a running session is ended, so an end set by shutdown stands and later rounds do not
  // write it again. A query error comes before a cancel, and a cancel before failed files: a
  // cancelled search with 2 failed files reads as cancelled.
  if (!copy.running && session->state == SessionState::running) {
    if (!copy.queryError.empty()) {
      session->state = SessionState::failed;
      session->statusText = copy.queryError;
    } else if (copy.cancelled) {
      session->state = SessionState::cancelled;
      session->statusText = std::u16string(kCancelledKeptText);
    } else if (copy.filesFailed > 0) {
      session->state = SessionState::incomplete;
      session->statusText = format(u"{} {} not searched to the end: {}", formatThousands(copy.filesFailed),
                                   copy.filesFailed == 1 ? u"file" : u"files", copy.firstFailure);
    } else {
      session->state = SessionState::completed;
      session->statusText.clear();
    }
    session->finished = preciseNow();
    changed = true;
  }
  if (changed) session->changed = true;
  return changed;
}

std::optional<AnalysisSnapshot> SearchService::analysisSnapshot(std::uint64_t id) const {
  const std::shared_ptr<Session> session = findSession(id);
  if (!session || !session->analysis) return std::nullopt;
  const SessionAnalysis& analysis = *session->analysis;
  AnalysisSnapshot snapshot;
  snapshot.id = session->id;
  snapshot.keyNames = analysis.keyNames();
  snapshot.hasNumber = analysis.hasNumber();
  snapshot.bucket = analysis.bucket();
  SessionState state = SessionState::notRun;
  {
    std::lock_guard lock(session->mutex);
    snapshot.hitsDone = session->totals.counters[scan::Counter::matches];
    snapshot.storedHits = session->hits.size();
    state = session->state;
  }
  // Until the analysis has ended, only the progress figures are given and its results are not
  // read.
  if (!analysis.ended()) return snapshot;
  snapshot.finished = true;
  // A search that failed or ended incomplete leaves both flags false, though the analysis is
  // finished.
  snapshot.cancelled = state == SessionState::cancelled;
  snapshot.complete = state == SessionState::completed;
  snapshot.result = analysis.result();
  snapshot.repeats = analysis.repeats();
  snapshot.sources = session->storage->sources();
  for (const AnalysisGroup& group : snapshot.result.groups) {
    ResultEntry entry;
    if (const auto sample = analysis.sample(group.firstRow)) {
      entry = ResultEntry::of(sample->hit, group.firstRow);
      entry.text = sample->text;
    }
    // Pushed even when the group has no sample, so that entry i belongs to group i.
    snapshot.entries.push_back(std::move(entry));
  }
  return snapshot;
}

}  // namespace qv

// The search service's background work on finished sessions: saving results files, opening them as new
// sessions, keeping pinned sessions across restarts, listing the previous run's searches and analyzing
// stored hits. The window thread starts every task and takes it in at `pump`; only the tasks' slices run
// on the executor.

#include <sys/stat.h>
#include <algorithm>
#include <utility>

#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderListing.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/paths/PathText.h"
#include "core/time/LocalTime.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "documents/goto/LocalTimeToUtc.h"
#include "jobs/joblist/JobList.h"
#include "search/analysis/ValidateAnalysisRequest.h"
#include "search/describe/DescriptionTexts.h"
#include "search/describe/RequestDescription.h"
#include "search/launch/RequestDefinition.h"
#include "search/reread/RecordReopener.h"
#include "search/results/SavedSessionSnapshot.h"
#include "search/service/SearchService.h"
#include "search/service/TabEventReader.h"

namespace qv {
namespace {

constexpr std::u16string_view kResultsClosingText = u"Varnek is closing";
constexpr std::u16string_view kSaveGoneText = u"That search is no longer available";
constexpr std::u16string_view kSaveUnfinishedText =
    u"Wait for the search to finish, or cancel it - then save what it found";
constexpr std::u16string_view kRedactionFailedText = u"The redaction rules cannot be compiled";
constexpr std::u16string_view kAnalysisFolderText = u"File-name results have no lines to analyze";
constexpr std::u16string_view kAnalysisUnfinishedText =
    u"Wait for the search to finish (or cancel it) - then analyze what it stored";
// A search restored after a restart keeps its definition but none of its results until it runs again.
constexpr std::u16string_view kNotRunText =
    u"This search was restored after Varnek started again and has no results in this session - run it again "
    u"first (Run Again, or a new search with its definition)";
constexpr std::u16string_view kAnalysisInvalidText = u"The analysis is not valid";
constexpr const char* kSaveResultsTaskName = "save results";
constexpr const char* kOpenResultsTaskName = "open results";
constexpr const char* kResultAnalysisTaskName = "result analysis";
// Used both to write a pinned file's name and to recognise it at the next start: with another
// prefix, restorePinned passes over the files already in the folder.
constexpr std::u16string_view kPinnedFilePrefix = u"pinned-";

// A pinned save that failed is tried again at the next pump; after a second failure in a row only
// 5 s later, doubling up to 10 minutes, so that a disk that keeps refusing never keeps the window busy.
constexpr std::int64_t kPinnedRetryFirstNs = 5'000'000'000;
constexpr std::int64_t kPinnedRetryLongestNs = 600'000'000'000;

// A request that never ran counts as unfinished too. Callers that have a separate text for notRun
// must therefore test that state before they call this.
bool isUnfinished(SessionState state) {
  return state == SessionState::notRun || state == SessionState::running;
}

// The words form a pair with stateOfSavedWord, so a word changed here must change there as well.
// The default branch would also call a running or never-run session failed; saveResults refuses
// both before it asks for the word.
std::u16string_view savedStateWord(SessionState state) {
  switch (state) {
    case SessionState::completed:
      return u"completed";
    case SessionState::cancelled:
      return u"cancelled";
    case SessionState::incomplete:
      return u"incomplete";
    default:
      return u"failed";
  }
}

// The reverse of savedStateWord. A word it does not know becomes failed, so a results file with an
// unfamiliar state does not pass for a completed search.
SessionState stateOfSavedWord(std::u16string_view word) {
  if (word == u"completed") return SessionState::completed;
  if (word == u"incomplete") return SessionState::incomplete;
  if (word == u"cancelled") return SessionState::cancelled;
  return SessionState::failed;
}

std::optional<std::int64_t> analysisLocalToUtc(std::int64_t localTicks) {
  return localTimeToUtcTicks(localTicks);
}

JobRef searchJobRef(std::uint64_t id) {
  return {JobRefKind::Search, format(u"{}", id), {}};
}

// The program's own work names no channel; what the user starts comes through the window.
JobOrigin resultsJobOrigin(bool byProgram, JobRef object) {
  JobOrigin origin;
  origin.kind = byProgram ? JobRequester::Varnek : JobRequester::User;
  origin.via = byProgram ? u"" : u"ui";
  origin.object = std::move(object);
  return origin;
}

// The job's cancel may run on any thread and outlive the task: it only sets the task's flag.
JobCancel resultsTaskCancel(const std::shared_ptr<SavedResultsTask>& file) {
  return [weak = std::weak_ptr<SavedResultsTask>(file)] {
    if (const auto task = weak.lock()) task->cancelFlag->store(true);
  };
}

// A cancel is looked at first: a cancelled task reports Cancelled whatever its ok flag says, and
// only the others divide into Completed and Failed.
JobStatus resultsJobStatus(bool ok, bool cancelled) {
  if (cancelled) return JobStatus::Cancelled;
  return ok ? JobStatus::Completed : JobStatus::Failed;
}

}  // namespace

// The time is written as 16 hex digits with leading zeros, so sorting the names as text also sorts
// them by time, which restorePinned relies on. Ticks 255 and id 7 give pinned-00000000000000ff-7
// followed by the extension. The id keeps two searches saved at the same tick apart.
std::u16string SearchService::pinnedFilePath(std::u16string_view folder, std::int64_t utcTicks,
                                             std::uint64_t id) {
  const std::u16string name = format(u"{}{:016x}-{}{}", kPinnedFilePrefix,
                                     static_cast<std::uint64_t>(utcTicks), id, kResultsExtension);
  return joinPath(folder, name);
}

// Copies what the session found, hands the copy to a task and returns the task's number, not a
// session id. Success here means only that the save was started; its outcome comes when
// pumpResultsTasks finds the task done. keepPinned marks the program's own save, which changes the
// redaction and the origin shown in the job list.
Checked<std::uint64_t> SearchService::saveResults(std::uint64_t id, const std::u16string& path,
                                                  const std::u16string& name, bool keepPinned) {
  if (closing_) return Refusal{std::u16string(kResultsClosingText)};
  const std::shared_ptr<Session> session = findSession(id);
  if (!session) return Refusal{std::u16string(kSaveGoneText)};
  // The summary line reads the session under its own lock, so it is taken before the session's mutex.
  const std::optional<SessionSummary> described = summaryText(id);
  std::u16string summary = described ? described->summary : std::u16string();

  SavedSessionSnapshot snapshot;
  {
    std::lock_guard lock(session->mutex);
    // Tested before isUnfinished, which is true for this state as well and would tell the user to
    // wait for a search that is not running.
    if (session->state == SessionState::notRun) return Refusal{std::u16string(kNotRunText)};
    if (isUnfinished(session->state)) return Refusal{std::u16string(kSaveUnfinishedText)};
    snapshot.state = std::u16string(savedStateWord(session->state));
    snapshot.statusText = session->statusText;
    snapshot.started = session->started;
    snapshot.finished = session->finished;
    snapshot.matches = session->totals.counters[scan::Counter::matches];
    snapshot.truncated = session->truncated;
    // The hits are copied while the lock is held, so the task can write them in its slices without
    // coming back to the session or its mutex.
    snapshot.hits = session->hits;
    if (session->sequenceSearch) {
      snapshot.sequences = session->sequences;
      snapshot.sequenceSteps = session->sequenceSteps;
    }
  }
  std::shared_ptr<ILineRedactor> redactor;
  // Only a pinned save gets a redactor; for other saves it stays null. If none can be had, the
  // save is refused instead of being written without redaction.
  if (keepPinned) {
    redactor = pinnedRedactor_ ? pinnedRedactor_() : nullptr;
    if (!redactor) return Refusal{std::u16string(kRedactionFailedText)};
  }
  snapshot.summary = std::move(summary);
  snapshot.definition = definitionOfRequest(session->request);
  snapshot.savedSearchId = session->request.savedSearchId;
  snapshot.savedSearchVersion = session->request.savedSearchVersion;
  snapshot.sessionId = session->id;
  snapshot.parent = session->parent;
  snapshot.storage = session->storage;
  // A save without a name of its own is headed by the description of its query.
  const std::u16string headerName =
      name.empty() ? describeQuery(session->request, session->regexDialect) : name;

  // The snapshot is moved away here, so later lines must read rows and sources from the task's
  // file. A refusal at this point comes before a task number or a job entry is taken, so there is
  // nothing to undo.
  auto file = makeSavedResultsSave(std::move(snapshot), path, headerName, preciseNow());
  if (!file) return Refusal{file.problem()};
  (*file)->redactor = std::move(redactor);
  (*file)->notifier = notifier_;

  auto task = std::make_shared<ResultsTask>();
  task->number = nextResultsTask_++;
  task->file = std::move(*file);
  task->executor = executor_;
  if (jobs_ != nullptr) {
    const std::size_t stored = task->file->rows.size();
    JobSpec newJob;
    newJob.type = JobType::Export;
    newJob.title = format(u"Save Results of #{}", id);
    newJob.generatedDescription = keepPinned ? format(u"Keep pinned search #{} across a restart", id)
                                             : format(u"Save the results of search #{}", id);
    newJob.origin = resultsJobOrigin(keepPinned, searchJobRef(id));
    newJob.scope = {JobScopeKind::SearchResults,
                    format(u"{} of #{}", countText(stored, u"result", u"results"), id),
                    {},
                    task->file->header.sources.size()};
    newJob.result = {JobRefKind::File, path, std::u16string(fileNameOfPath(path))};
    newJob.cancel = resultsTaskCancel(task->file);
    task->jobEntry = jobs_->add(std::move(newJob), preciseNow());
  }
  postResultsTask(task, kSaveResultsTaskName);
  return task->number;
}

// Only starts the reading: the session does not exist until pumpResultsTasks takes in the finished
// task. The returned number identifies the task, and restorePinned remembers it to know its own
// opens again.
Checked<std::uint64_t> SearchService::openResults(const std::u16string& path) {
  if (closing_) return Refusal{std::u16string(kResultsClosingText)};
  auto task = std::make_shared<ResultsTask>();
  task->number = nextResultsTask_++;
  task->file = SavedResultsTask::forOpen(path);
  task->file->notifier = notifier_;
  task->executor = executor_;
  if (jobs_ != nullptr) {
    const std::u16string fileName(fileNameOfPath(path));
    JobSpec newJob;
    newJob.type = JobType::Other;
    newJob.title = u"Open Saved Results";
    // restoringPinned_ is set only while restorePinned makes its calls. It affects the wording and
    // origin of the job here, not how the file is read.
    newJob.generatedDescription =
        restoringPinned_ ? u"Reopen a pinned search the last run kept" : u"Open saved results " + fileName;
    newJob.origin = resultsJobOrigin(restoringPinned_, {});
    newJob.scope = {JobScopeKind::Source, fileName, path, 0};
    newJob.cancel = resultsTaskCancel(task->file);
    task->jobEntry = jobs_->add(std::move(newJob), preciseNow());
  }
  postResultsTask(task, kOpenResultsTaskName);
  return task->number;
}

// The list and the posted function each share ownership of the task, so dropping it from the list
// does not destroy it under a slice that is still running. Without an executor the task is listed
// but no step of it is posted.
void SearchService::postResultsTask(const std::shared_ptr<ResultsTask>& task, const char* taskName) {
  resultsTasks_.push_back(task);
  if (executor_ != nullptr) executor_->post([task] { return task->step(); }, taskName);
}

// Takes in each finished task in a fixed order: the pinned bookkeeping, then the new session of an
// open, then the job entry, the notice and the held outcome. Each step may change the outcome that
// the next one reads. Returns true when at least one task was taken in.
bool SearchService::pumpResultsTasks() {
  std::vector<const ResultsTask*> taken;
  // A copy of the list is walked: taking in an open adds a session, and the list stays whole meanwhile.
  const std::vector<std::shared_ptr<ResultsTask>> tasks = resultsTasks_;
  for (const std::shared_ptr<ResultsTask>& task : tasks) {
    const SavedResultsTask& file = *task->file;
    // An unfinished task stays in the list for the next pump, and its outcome is not read before
    // the done flag is set. Only saves report progress, as a count of rows.
    if (!file.done.load()) {
      if (jobs_ != nullptr && task->jobEntry != 0 && !file.opening) {
        jobs_->setProgress(
            task->jobEntry, file.progress.load(),
            format(u"{} of {}", formatThousands(file.nextRow.load()), formatThousands(file.rows.size())));
      }
      continue;
    }
    // A plain pointer is enough, because the copied list above keeps each task alive until the
    // function returns.
    taken.push_back(task.get());
    const SavedResultsOutcome ended = file.outcome();
    ResultsOutcome outcome;
    outcome.number = task->number;
    outcome.opening = file.opening;
    outcome.ok = ended.ok;
    outcome.cancelled = ended.cancelled;
    outcome.path = file.path;
    outcome.message = ended.message;
    outcome.count = ended.count;
    outcome.bytes = ended.bytes;
    // Must come before the job and the notice are written, since it may reword or clear the
    // message that both of them use.
    takePinnedSave(*task, outcome);
    // Reopening what the last run pinned is the program's own work: it shows no results by itself.
    const bool restoring = pinnedRestores_.contains(task->number);
    // sessionOfOpenedResults removes the number from pinnedRestores_, so whether this was a
    // restore has to be read before this call. For a save or a failed open the session stays 0,
    // which the lines below take as none.
    if (outcome.opening && outcome.ok) outcome.session = sessionOfOpenedResults(*task, outcome);
    pinnedRestores_.erase(task->number);  // a pinned file that could not be opened stays in the folder
    if (jobs_ != nullptr && task->jobEntry != 0) {
      if (outcome.session != 0) jobs_->setResult(task->jobEntry, searchJobRef(outcome.session));
      jobs_->finish(task->jobEntry, resultsJobStatus(outcome.ok, outcome.cancelled), outcome.message,
                    preciseNow());
    }
    // A pinned search that came back needs no word; one that could not is told.
    if (!outcome.message.empty() && !(restoring && outcome.ok)) {
      FinishedNotice notice;
      notice.showResults = outcome.opening && !restoring;
      notice.succeeded = outcome.ok;
      notice.cancelled = outcome.cancelled;
      // The prefix is for opens that really failed. A cancelled open and every save show their
      // message as it stands.
      notice.text = outcome.opening && !outcome.ok && !outcome.cancelled ? u"Not opened: " + outcome.message
                                                                         : outcome.message;
      notice.session = static_cast<std::uint32_t>(outcome.session);
      events_.push_back(std::move(notice));
    }
    // The outcome is moved into the list here, so the job entry and the notice have to be filled
    // from it first.
    finishedResults_.push_back(std::move(outcome));
    // Only the latest are kept, so that a window open for weeks does not grow the list.
    if (finishedResults_.size() > kMaxFinishedResultsHeld)
      finishedResults_.erase(finishedResults_.begin(),
                             finishedResults_.end() - static_cast<std::ptrdiff_t>(kMaxFinishedResultsHeld));
  }
  // Removal waits until the walk is over and goes by identity, so tasks that are still working or
  // were added meanwhile stay in the list.
  std::erase_if(resultsTasks_, [&taken](const std::shared_ptr<ResultsTask>& task) {
    return std::find(taken.begin(), taken.end(), task.get()) != taken.end();
  });
  return !taken.empty();
}

// Settles a save started by persistPinned. A task that is not in pinnedSaves_ returns at once with
// its outcome untouched, so a save the user asked for keeps its message.
void SearchService::takePinnedSave(const ResultsTask& task, ResultsOutcome& outcome) {
  const auto it = pinnedSaves_.find(task.number);
  if (it == pinnedSaves_.end()) return;
  const std::uint64_t id = it->second;
  pinnedSaves_.erase(it);
  const std::shared_ptr<Session> session = findSession(id);
  // Cleared on success and on failure alike: while it is set, persistPinned starts no other write
  // for this session.
  if (session) session->pinnedWriteStarted = false;
  if (outcome.ok) {
    // Ends the run of failures, so the next one counts as the first again: it is told and has no
    // waiting time.
    pinnedRetries_.erase(id);
    // Only the pin as it is now counts. A search unpinned and pinned again during the write still
    // takes the file, while one that is no longer pinned has it deleted, provided it lies in the
    // pinned folder.
    if (session && session->pinned) {
      session->pinnedFile = outcome.path;
    } else if (!outcome.path.empty() && !pinnedFolder_.empty() && isPathWithin(outcome.path, pinnedFolder_)) {
      // Unpinned or closed while it was written: the file keeps nothing anyone asked for.
      (void)deleteFileChecked(outcome.path);
    }
  } else if (session && notePinnedFailure(id) == 1 && !outcome.cancelled) {
    // The first failure in a row is told once; the saves tried again later say nothing more.
    outcome.message =
        format(u"Pinned search #{} could not be kept for the next run - Varnek tries again later: {}", id,
               outcome.message);
    // Leaves before the message is cleared, so that this one text reaches the job entry and the
    // notice.
    return;
  }
  // The program keeps its own files; a pinned save that worked has nothing to tell the user.
  outcome.message.clear();
}

// Records a failure and the earliest time for the next try, and returns how many came in a row.
// The first sets no wait, the second 5 s, the third 10 s, the eighth 320 s; the ninth would be 640
// s and is held at 600 s.
std::uint32_t SearchService::notePinnedFailure(std::uint64_t id) {
  PinnedRetry& retry = pinnedRetries_[id];
  // The cap bounds the shift below: at most 5 s shifted by 9, which is 2560 s in nanoseconds and
  // fits 64 bits. Without it, a long run of failures would shift the value out of range.
  const std::uint32_t doublings = std::min<std::uint32_t>(retry.failures, 10);
  const std::int64_t wait =
      retry.failures == 0 ? 0 : std::min(kPinnedRetryFirstNs << (doublings - 1), kPinnedRetryLongestNs);
  ++retry.failures;
  // The steady clock is used, so a change of the wall clock neither shortens nor stretches the
  // wait.
  retry.notBeforeNs = steadyNowNs() + wait;
  return retry.failures;
}

// Builds a session from the file's content without launching a search, adds it to the list and
// returns its id. It also writes the outcome's message, which the caller then shows.
std::uint64_t SearchService::sessionOfOpenedResults(const ResultsTask& task, ResultsOutcome& outcome) {
  SavedSessionContent content = savedSessionContentOf(*task.file);
  // This refers into content, so content must outlive its uses. The hits and sequences are moved
  // out further down, but the header itself stays whole to the end.
  const SavedResultsHeader& header = content.header;
  auto session = std::make_shared<Session>();
  // Its scope is told by the sources that hold hits; there is no scope inventory to read.
  session->ledger->setScopeKind(ScopeKind::sequenceOrFileName);
  // The saved definition becomes the request, which is what Run Again reads. A session number
  // inside it belongs to the run that saved the file, so no parent is set from it here.
  session->request.definition = header.definition;
  session->request.savedSearchId = header.savedSearchId;
  session->request.savedSearchVersion = header.savedSearchVersion;
  if (definitionHasRegex(header.definition)) session->regexDialect = std::u16string(kRegexDialect);
  // A step count other than zero marks a file of sequences; the closing message makes the same
  // test to count sequences instead of results.
  session->sequenceSearch = header.steps != 0;
  session->sequenceSteps = header.steps;
  session->label = header.name;
  session->resultsFile = task.file->path;
  // If the time cannot be converted, the caption shows the UTC time instead of none.
  const std::int64_t savedLocal = fileTimeToLocal(header.savedUtc).value_or(header.savedUtc);
  session->caption = format(u"saved {} · {}", shortLocalTime(savedLocal), header.summary);
  session->storage = content.storage;

  const std::uint64_t changedSources = content.changedSources;
  const std::u16string changedCount = countText(changedSources, u"source", u"sources");
  std::u16string statusText = header.message;
  if (changedSources > 0) {
    // The line break is added only when the file brought a message of its own, so the text never
    // starts with an empty line.
    statusText += format(u"{}{} changed or gone since the results were saved - their results open as stale",
                         statusText.empty() ? u"" : u"\n", changedCount);
  }
  // Both sizes are taken before the lists are moved into the session, because the message and
  // maxStored need them afterwards.
  const std::size_t hitCount = content.hits.size();
  const std::size_t sequenceCount = content.sequences.size();
  {
    std::lock_guard lock(session->mutex);
    session->hits = std::move(content.hits);
    session->sequences = std::move(content.sequences);
    session->state = stateOfSavedWord(header.state);
    session->statusText = std::move(statusText);
    // Both counts are set to the same number, so the opened session reads as having gone through
    // all its sources.
    session->totals.sources = header.sources.size();
    session->totals.sourcesDone = header.sources.size();
    session->totals.counters[scan::Counter::matches] = header.matches;
    // Carried over so that a shortened list stays marked as one: draftOfSession refuses to combine
    // a refinement with a parent that is truncated.
    session->truncated = header.truncated;
    session->started = header.startedUtc;
    session->finished = header.completedUtc;
    session->changed = true;
  }
  // The open tells its own outcome.
  session->endNoticed = true;
  // The erase is the test as well: it removes something only for a file that restorePinned opened.
  // Such a session enters the list already pinned, and its pinnedFile keeps persistPinned from
  // writing a second copy.
  if (pinnedRestores_.erase(task.number) > 0) {
    session->pinned = true;
    session->pinnedFile = task.file->path;
  }
  const std::uint64_t id = addSession(session);
  // Raises the limit where the file holds more hits than this session would otherwise store: with
  // a limit of 1000 and 1500 saved hits it becomes 1500.
  session->maxStored = std::max<std::uint64_t>(session->maxStored, hitCount);

  const std::u16string found = header.steps != 0 ? countText(sequenceCount, u"sequence", u"sequences")
                                                 : countText(hitCount, u"result", u"results");
  outcome.message =
      format(u"Opened saved results \u201c{}\u201d: {} ({}){}", header.name, found, header.state,
             changedSources > 0 ? format(u" - {} changed or gone", changedCount) : u"");
  return id;
}

// Starts the save of a pinned search, or does nothing if it has a file, is being written, is a
// folder search, has not finished or must still wait after a failure. Calling it repeatedly is
// therefore harmless. It does not test the pin itself, so callers must pass only pinned sessions.
void SearchService::persistPinned(const std::shared_ptr<Session>& session) {
  if (pinnedFolder_.empty() || !session || !session->pinnedFile.empty() || session->pinnedWriteStarted ||
      session->folderSearch)
    return;
  {
    // The lock ends with this block because saveResults takes the same mutex, and holding it
    // across that call would block the thread on itself.
    std::lock_guard lock(session->mutex);
    if (isUnfinished(session->state)) return;
  }
  const auto retry = pinnedRetries_.find(session->id);
  // After a first failure the time noted is that of the failure itself, so the next call already
  // passes; longer waits begin with the second.
  if (retry != pinnedRetries_.end() && steadyNowNs() < retry->second.notBeforeNs) return;
  (void)ensureDirectory(pinnedFolder_);  // a folder that cannot be made fails the save itself
  const std::u16string path = pinnedFilePath(pinnedFolder_, preciseNow(), session->id);
  const auto number = saveResults(session->id, path, format(u"Pinned search #{}", session->id), true);
  if (!number) {
    // A refused save has no task, so no outcome will ever come to count it. Without this line it
    // would be tried again on every call with no wait.
    notePinnedFailure(session->id);
    return;
  }
  session->pinnedWriteStarted = true;
  // The link is made after the save was posted, which is in time: the outcome is taken in by the
  // same thread at a later pump, even if the slices have already finished.
  pinnedSaves_[*number] = session->id;
}

// Opens the files that earlier runs left in the pinned folder and returns how many opens were
// started, not how many searches came back. No folder set, or one that cannot be listed, gives 0.
std::uint64_t SearchService::restorePinned() {
  if (pinnedFolder_.empty()) return 0;
  auto entries = listDirectory(pinnedFolder_, true);
  if (!entries) return 0;
  std::vector<std::u16string> paths;
  for (const FileEntry& entry : *entries) {
    // Only plain files: a folder, a link or a pipe is nothing the service wrote.
    if (!S_ISREG(entry.attributes)) continue;
    const std::u16string_view name = entry.name;
    if (!name.starts_with(kPinnedFilePrefix) || !name.ends_with(kResultsExtension)) continue;
    paths.push_back(joinPath(pinnedFolder_, name));
  }
  std::sort(paths.begin(), paths.end());
  // The names carry the time of the save, so the oldest saves come first; the rest stay on disk.
  if (paths.size() > kMaxPinnedRestored) paths.resize(kMaxPinnedRestored);
  std::uint64_t started = 0;
  // The flag covers only the calls in this loop. The opens finish at later pumps, when it is off
  // again, so each number goes into pinnedRestores_ to mark its task until then.
  restoringPinned_ = true;
  for (const std::u16string& path : paths) {
    const auto number = openResults(path);
    if (!number) continue;
    pinnedRestores_.insert(*number);
    ++started;
  }
  restoringPinned_ = false;
  return started;
}

// Lists the earlier requests as sessions without running them. In the notRun state, saving and
// analysis are refused, and runAgain replaces the entry with its run.
void SearchService::restoreSessions(const std::vector<SearchRequest>& requests) {
  for (const SearchRequest& request : requests) {
    auto session = std::make_shared<Session>();
    session->request = request;
    // Derived from the scope here because these sessions are not launched; persistPinned and
    // startAnalysis read the flag and not the scope.
    session->folderSearch = request.scope == SearchRequest::Scope::folderFiles ||
                            request.scope == SearchRequest::Scope::folderNames;
    session->state = SessionState::notRun;
    session->statusText = std::u16string(kNotRunStatus);
    addSession(std::move(session));
  }
}

// Pinned searches reopened from the last run are counted too, so they use up places under the
// limit that setPinned checks.
std::uint64_t SearchService::pinnedCount() const {
  return static_cast<std::uint64_t>(
      std::count_if(sessions_.begin(), sessions_.end(), [](const auto& session) { return session->pinned; }));
}

// Answers for the short time between the end of a pinned save and the pump that takes it in. After
// that pump the entry in pinnedSaves_ is gone and the answer is false, even though the file
// exists; pinnedFile tells it from then on.
bool SearchService::pinnedSaveSucceeded(std::uint64_t id) const {
  for (const auto& [number, session] : pinnedSaves_) {
    if (session != id) continue;
    for (const std::shared_ptr<ResultsTask>& task : resultsTasks_) {
      if (task->number == number && task->file->done.load() && task->file->outcome().ok) return true;
    }
  }
  return false;
}

// Checks the session and the request, copies the hits into a task and returns the analysis number.
// That number is the key for analysisTaskSnapshot and searchOfAnalysis, and is taken only after
// every refusal is past.
Checked<std::uint64_t> SearchService::startAnalysis(std::uint64_t id, const AnalysisRequest& request,
                                                    SearchRequest::Requester requester) {
  // Any client may analyze any listed search; what is read again from disk obeys the access rules.
  if (closing_) return Refusal{std::u16string(kResultsClosingText)};
  const std::shared_ptr<Session> session = findSession(id);
  if (!session)
    return Refusal{
        format(u"There is no search #{} in Varnek any more (closed or evicted) - search again", id)};
  if (session->folderSearch) return Refusal{std::u16string(kAnalysisFolderText)};
  {
    std::lock_guard lock(session->mutex);
    if (session->state == SessionState::notRun) return Refusal{std::u16string(kNotRunText)};
    if (isUnfinished(session->state)) return Refusal{std::u16string(kAnalysisUnfinishedText)};
  }
  auto aggregation = validateAnalysisRequest(request);
  if (!aggregation) {
    const std::u16string& invalid = aggregation.problem();
    return Refusal{invalid.empty() ? std::u16string(kAnalysisInvalidText) : invalid};
  }
  // Finished analyses stay readable until the list is full; then all of them are dropped at once,
  // together with their job and search entries. If the list is still full after that, every
  // analysis in it is running.
  if (analyses_.size() >= kMaxAnalysesHeld) {
    std::erase_if(analyses_, [this](const std::shared_ptr<AnalysisTask>& task) {
      if (!task->done()) return false;
      analysisJobs_.erase(task->id());
      analysisSearches_.erase(task->id());
      return true;
    });
    if (analyses_.size() >= kMaxAnalysesHeld)
      return Refusal{
          format(u"{} analyses are running - wait for one to finish or cancel it", analyses_.size())};
  }

  AnalysisTaskInputs inputs;
  inputs.id = nextAnalysis_++;
  inputs.title = format(u"Analyze the results of #{}", id);
  inputs.storage = session->storage;
  {
    std::lock_guard lock(session->mutex);
    inputs.hits = session->hits;
    // A search that completed but kept only part of its hits does not count as complete, so the
    // analysis knows that its numbers may not cover everything found.
    inputs.sessionComplete = session->state == SessionState::completed && !session->truncated;
  }
  // Counting and a histogram need only the stored hits; keys and a number read the lines again.
  if (!aggregation->keyNames().empty() || aggregation->hasNumber()) {
    inputs.sources = refineSourcesOf(*session->storage, workspace_);
    // The filter comes from the search's request, but the requester is the one asking for this
    // analysis, who need not be the one who ran the search.
    inputs.reopener = std::make_shared<RecordReopener>(
        session->storage->sources(), session->openOptions.probe, nullptr,
        effectiveAccessFilter(session->request.accessFilter,
                              requester == SearchRequest::Requester::aiClient));
    inputs.events = std::make_shared<TabEventReader>(
        session->storage->sources(), workspace_ ? workspace_->eventTabs() : std::vector<SearchEventTab>{});
  }
  inputs.localToUtc = analysisLocalToUtc;
  inputs.changed = notifier_;
  // The task holds its re-post; a weak link keeps it from holding itself.
  auto self = std::make_shared<std::weak_ptr<AnalysisTask>>();
  // Copied into a local so that the callback below holds this pointer and not the service.
  TaskExecutor* const runner = executor_;
  // The task takes this callback when it is built, so the link to the task is still empty here. It
  // is filled right after construction and before the first slice is posted; with an empty link a
  // re-post would be dropped and the analysis would stop halfway.
  inputs.postAgain = [self, runner](std::uint32_t delayMs) {
    const std::shared_ptr<AnalysisTask> task = self->lock();
    if (task && runner != nullptr)
      runner->postAfter([task] { return task->slice(); }, delayMs, kResultAnalysisTaskName);
  };
  // The names and the hit count are read now because the next step moves both the aggregation and
  // the inputs into the task.
  const std::vector<std::u16string> keyNames = aggregation->keyNames();
  const std::size_t hitCount = inputs.hits.size();
  auto task = std::make_shared<AnalysisTask>(std::move(inputs), std::move(*aggregation));
  *self = task;
  if (jobs_ != nullptr) {
    JobSpec newJob;
    newJob.type = JobType::Search;
    newJob.title = format(u"Analyze the results of #{}", id);
    newJob.generatedDescription =
        keyNames.empty() ? format(u"Analyze the results of search #{}", id)
                         : format(u"Group the results of search #{} by {}", id, keyNames.front());
    newJob.origin.kind = JobRequester::AiClient;
    newJob.origin.object = searchJobRef(id);
    newJob.scope = {JobScopeKind::SearchResults,
                    format(u"{} of #{}", countText(hitCount, u"result", u"results"), id),
                    {},
                    0};
    newJob.result = searchJobRef(id);
    newJob.cancel = [weak = std::weak_ptr<AnalysisTask>(task)] {
      if (const auto analysis = weak.lock()) analysis->stop();
    };
    // The false marks the end as not yet reported; pumpAnalyses sets it when it finishes the job.
    analysisJobs_[task->id()] = {jobs_->add(std::move(newJob), preciseNow()), false};
  }
  analyses_.push_back(task);
  analysisSearches_[task->id()] = id;
  // Posted last, when the task is linked, listed and has its job entry.
  if (executor_ != nullptr) executor_->post([task] { return task->slice(); }, kResultAnalysisTaskName);
  return task->id();
}

// Passes progress and ends on to the job list and returns true if an analysis ended since the last
// call. Finished analyses stay in the list so that their results can still be read; without a job
// list nothing is reported and the answer is false.
bool SearchService::pumpAnalyses() {
  if (jobs_ == nullptr) return false;
  bool ended = false;
  for (const std::shared_ptr<AnalysisTask>& task : analyses_) {
    const auto entry = analysisJobs_.find(task->id());
    // A finished analysis is met again at every pump, and the flag keeps its job from being
    // finished twice.
    if (entry == analysisJobs_.end() || entry->second.reported) continue;
    const std::uint64_t jobEntry = entry->second.jobEntry;
    const AnalysisSnapshot snapshot = task->snapshot();
    if (snapshot.finished) {
      entry->second.reported = true;
      ended = true;
      const std::u16string message = format(
          u"{} results, {}{}", formatThousands(snapshot.hitsDone),
          countText(snapshot.result.groupCount, u"group", u"groups"),
          snapshot.unreadable != 0 ? format(u" ({} unreadable)", formatThousands(snapshot.unreadable)) : u"");
      // The order matters when several apply: a failure outranks a cancel, and a cancel outranks
      // unreadable lines. An analysis that ran to its end with 2 unreadable lines is Incomplete,
      // not Completed.
      const JobStatus status = !snapshot.failure.empty()  ? JobStatus::Failed
                               : snapshot.cancelled       ? JobStatus::Cancelled
                               : snapshot.unreadable != 0 ? JobStatus::Incomplete
                                                          : JobStatus::Completed;
      jobs_->finish(jobEntry, status, snapshot.failure.empty() ? message : snapshot.failure, preciseNow());
      continue;
    }
    // With no stored hits the division would be 0 by 0, so the progress is given as full.
    const double fraction = snapshot.storedHits == 0 ? 1.0
                                                     : static_cast<double>(snapshot.hitsDone) /
                                                           static_cast<double>(snapshot.storedHits);
    jobs_->setProgress(jobEntry, fraction,
                       format(u"{} of {} results", formatThousands(snapshot.hitsDone),
                              formatThousands(snapshot.storedHits)));
  }
  return ended;
}

// An unknown number and an analysis dropped to make room both give no value; the caller cannot
// tell them apart.
std::optional<AnalysisSnapshot> SearchService::analysisTaskSnapshot(std::uint64_t number) const {
  for (const std::shared_ptr<AnalysisTask>& task : analyses_) {
    if (task->id() == number) return task->snapshot();
  }
  return std::nullopt;
}

// Returns 0 when the analysis is unknown or was dropped. A number other than 0 does not mean that
// the search is still open: the link is kept with the analysis and is not checked against the
// sessions.
std::uint64_t SearchService::searchOfAnalysis(std::uint64_t number) const {
  const auto search = analysisSearches_.find(number);
  return search == analysisSearches_.end() ? 0 : search->second;
}

}  // namespace qv

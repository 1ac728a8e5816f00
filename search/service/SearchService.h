#pragma once
// Every search that runs in the window, whoever asked for it. Each search is a numbered session whose
// work runs as a job on a task executor in slices; the job notifies, and the window thread then calls
// `pump`, which takes what changed and trims the list. Every operation runs on the window thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/base/Checked.h"
#include "jobs/joblist/JobSpec.h"
#include "search/analysis/AnalysisRequest.h"
#include "search/analysis/AnalysisSnapshot.h"
#include "search/analysis/AnalysisTask.h"
#include "search/folderscan/FolderScan.h"
#include "search/launch/SearchRequest.h"
#include "search/matchers/TextMatcher.h"
#include "search/scan/ResultEntry.h"
#include "search/service/ClosureRecord.h"
#include "search/service/SearchJob.h"
#include "search/service/SearchLease.h"
#include "search/service/SearchResultsTask.h"
#include "search/service/SearchSession.h"
#include "search/service/SequencePage.h"
#include "search/service/SessionSummary.h"

namespace qv {

class CustomFormatStore;
class FileSearchService;
class ILineRedactor;
class ISearchWorkspace;
class JobList;
class SearchScopeReader;
class TaskExecutor;

class SearchService {
 public:
  using Session = SearchSession;
  using Job = SearchJob;
  using LeaseTable = qv::LeaseTable;
  using ClosureRecord = qv::ClosureRecord;
  using ResultEntry = qv::ResultEntry;
  using SequencePage = qv::SequencePage;

  struct Started {
    std::uint64_t session = 0;  // 0 when nothing started
    std::u16string message;     // why nothing started
  };

  // The matcher of a search that has neither a text nor a predicate: every text matches, with an empty
  // match where the search looks. Only scans that test whole records take it (an event scan); a line
  // scan looking for further matches on a line would never move past an empty one.
  static std::unique_ptr<TextMatcher> matchAll();

  // The decompression budget of every folder scan.
  using FolderLimits = scan::DecompressionBudget;
  using AnalysisTask = qv::AnalysisTask;

  static constexpr std::uint64_t kDefaultKeepLimit = 10;
  static constexpr std::uint64_t kMaxKeepLimit = 50;
  static constexpr std::uint64_t kMaxStoredHits = 5'000;
  static constexpr std::uint64_t kMaxRunningSearches = 2;
  static constexpr std::uint64_t kSequenceStepLimit = 100'000;
  static constexpr std::size_t kMaxClosures = 256;

  // What the service is given once, when it is made: where it reports and the limits it keeps.
  struct Setup {
    // Called on any thread when a job has something for `pump`.
    std::function<void()> notifier;
    // The window's job list, where searches show as jobs; not owned. None: searches show nowhere.
    JobList* jobs = nullptr;
    // The name of a saved search by its id, for the summaries of sessions that ran one.
    std::function<std::u16string(std::u16string_view savedSearchId)> savedSearchLookup;
    // Makes the redactor of the built-in redaction rules for pinned saves, so that no secret a hit
    // shows is kept on disk; a pinned save is refused without one.
    std::function<std::shared_ptr<ILineRedactor>()> pinnedRedactor;
    FolderLimits folderLimits;
    std::uint64_t keepLimit = kDefaultKeepLimit;
    std::uint64_t maxStored = kMaxStoredHits;
    std::uint64_t maxRunning = kMaxRunningSearches;
    std::uint64_t sequenceStepLimit = kSequenceStepLimit;
    bool interactiveSpeed = true;
  };

  // `workspace` and `executor` are not owned and outlive the service.
  SearchService(ISearchWorkspace* workspace, TaskExecutor* executor, Setup setup);
  ~SearchService();
  SearchService(const SearchService&) = delete;
  SearchService& operator=(const SearchService&) = delete;

  // The setting `search.sessions` as the number of sessions kept: 1 to 50.
  static std::uint64_t keepLimitOf(std::int64_t setting);

  // Checks the request, builds its session and scans and starts it; a refusal leaves no session.
  Started startRequest(SearchRequest request);
  // A search that also aggregates its matches as it searches.
  Started startSearch(SearchRequest request, const AnalysisRequest& analysis);
  // The live analysis of a session; none without the session or its analysis.
  std::optional<AnalysisSnapshot> analysisSnapshot(std::uint64_t id) const;
  // Adds a launched, running session to the list, stops older running searches beyond `maxRunning`
  // and runs `work`, which schedules the job.
  Started post(std::shared_ptr<Session> session, std::u16string title, const std::function<void()>& work);
  // Numbers the session, appends it and trims the list; its id.
  std::uint64_t addSession(std::shared_ptr<Session> session);
  std::shared_ptr<Session> findSession(std::uint64_t id) const;
  // Sets the session's stop flag; its job ends it as cancelled and keeps what it found.
  void cancelSearch(std::uint64_t id);
  bool closeSearch(std::uint64_t id, ClosureReason reason);
  void closeAllUnpinned();
  // Empty for an unknown id; a leased session is never trimmed.
  std::shared_ptr<SearchLease> lease(std::uint64_t id);
  // At most 1,000 sequences of a sequence search from `offset`.
  SequencePage resultPage(std::uint64_t id, std::uint64_t offset, std::uint64_t count) const;
  // The closures made to make room for session `id`, oldest first.
  std::vector<ClosureRecord> closuresFor(std::uint64_t id) const;
  // Closing the sessions `closed` made room for session `forSession`, which started after them.
  void attributeClosures(const std::vector<std::uint64_t>& closed, std::uint64_t forSession);
  // Takes what the jobs changed; whether anything visible changed.
  bool pump();
  // What the window tells the user about a search or a results task that ended: the text for the status
  // line, and whether to show the session it names (results opened from a file).
  struct FinishedNotice {
    bool showResults = false;
    bool succeeded = false;
    bool cancelled = false;
    std::u16string text;
    std::uint32_t session = 0;  // 0: none
  };
  // The notices queued since the last call, oldest first; the queue is left empty.
  std::vector<FinishedNotice> takeEvents();
  // Stops every session and refuses every later start.
  void shutdown();
  // Removes the oldest sessions beyond `keepLimit` that are not running, pinned, leased or shown.
  void evictSessions();

  // Oldest first.
  const std::vector<std::shared_ptr<Session>>& sessions() const { return sessions_; }
  // The sessions closed by the service or the user, oldest first; at most kMaxClosures.
  const std::vector<ClosureRecord>& closures() const { return closures_; }
  // The session the results view shows, which trimming keeps; 0 for none.
  std::uint64_t shownSession() const { return shownSession_; }
  void setShownSession(std::uint64_t id) { shownSession_ = id; }
  // Goes up whenever the list or a session in it changes.
  std::uint64_t changeCounter() const { return changeCounter_; }
  // The folder of the pinned files; empty while pinned searches are kept nowhere (a forensic session).
  const std::u16string& pinnedFolder() const { return pinnedFolder_; }
  void setPinnedFolder(std::u16string folder) { pinnedFolder_ = std::move(folder); }
  std::uint64_t keepLimit() const { return keepLimit_; }
  std::uint64_t maxRunning() const { return maxRunning_; }
  // The search an analysis task reads; 0 for an unknown number.
  std::uint64_t searchOfAnalysis(std::uint64_t number) const;
  // Folder searches walk folders on the executor `supplier` gives (made on first use), with `workers`
  // threads; the supplier held before is released.
  void setFolderSearchExecutor(std::function<TaskExecutor*()> supplier, std::int32_t workers) {
    fileSearchExecutor_ = std::move(supplier);
    fileSearchWorkers_ = workers;
  }

  // Summaries of sessions and their job-list entries.
  using SessionSummary = qv::SessionSummary;
  // A copy of the session with its summary line; none for an unknown id.
  std::optional<SessionSummary> summaryText(std::uint64_t id) const;
  // Every session's summary, oldest first.
  std::vector<SessionSummary> listSessions() const;
  // The session's entry for the job list; `post` and the folder launch add it.
  JobSpec jobEntryOf(const Session& session, std::uint64_t id, std::u16string generatedDescription) const;
  // Keeps the session's job entry up to date: its progress while it runs, then its end, once.
  void finishSession(Session& session);

  // Results tasks: saving and opening results files, pinned sessions across restarts, the previous
  // run's searches and analyses of stored hits.
  using ResultsTask = SearchResultsTask;
  // What the window learns about an ended results task.
  struct ResultsOutcome {
    std::uint64_t number = 0;
    bool opening = false;  // else a save
    bool ok = false;
    bool cancelled = false;
    std::u16string path;
    std::u16string message;     // empty for a pinned save
    std::uint64_t session = 0;  // the session an open made, 0 for none
    std::uint64_t count = 0;    // results or sequences written, or results read
    std::uint64_t bytes = 0;    // bytes written or read
  };
  static constexpr std::size_t kMaxAnalysesHeld = 16;
  static constexpr std::size_t kMaxFinishedResultsHeld = 32;
  static constexpr std::size_t kMaxPinnedRestored = 20;
  static constexpr std::u16string_view kPinnedFolderName = u"Pinned Searches";
  static constexpr std::u16string_view kResultsExtension = u".vnkresults";

  // Starts saving a finished session's hits to `path`; the task's number, or the reason it is refused.
  // A refused save leaves no task, no job and no file.
  Checked<std::uint64_t> saveResults(std::uint64_t id, const std::u16string& path, const std::u16string& name,
                                     bool keepPinned);
  // Starts reading a results file into a new session; refused only while closing.
  Checked<std::uint64_t> openResults(const std::u16string& path);
  // Starts an analysis of a finished session's stored hits; its number, or the reason it is refused.
  Checked<std::uint64_t> startAnalysis(std::uint64_t id, const AnalysisRequest& request,
                                       SearchRequest::Requester requester);
  // Takes in the ended results tasks (opens become sessions); true when one ended.
  bool pumpResultsTasks();
  // Reports the analyses' progress and ends to the job list; true when one ended.
  bool pumpAnalyses();
  // Starts the save that keeps a finished pinned session across a restart.
  void persistPinned(const std::shared_ptr<Session>& session);
  // Reopens the oldest pinned files of the pinned folder; how many opens started.
  std::uint64_t restorePinned();
  // Lists the previous run's searches again, as not run.
  void restoreSessions(const std::vector<SearchRequest>& requests);
  std::uint64_t pinnedCount() const;
  // A save of that pinned session ended ok and the pump has not taken it in yet.
  bool pinnedSaveSucceeded(std::uint64_t id) const;
  // A copy of the analysis task's snapshot; none without a task of that number.
  std::optional<AnalysisSnapshot> analysisTaskSnapshot(std::uint64_t number) const;
  // "<folder>/pinned-<16 hex digits of the UTC ticks>-<id>.vnkresults"
  static std::u16string pinnedFilePath(std::u16string_view folder, std::int64_t utcTicks, std::uint64_t id);

  // Session definitions, pinning and capture.
  struct HitPage {
    static constexpr std::uint64_t kMaxHits = 1'000;

    std::uint64_t session = 0;      // the id asked for
    std::uint64_t offset = 0;       // the first hit index asked for
    std::uint64_t total = 0;        // the session's stored hits
    std::vector<ResultEntry> hits;  // each `index` is `offset` plus its place in the page
  };
  static constexpr std::size_t kMaxPinnedSessions = 20;
  // The definition whose single run finds what the session found, following its refinements back to
  // the first search; else why there is none.
  Checked<SearchDefinition> draftOfSession(std::uint64_t id) const;
  // Runs the session's request again as a new session; a session that never ran is replaced.
  Started runAgain(std::uint64_t id);
  // Done when the session is in the asked state afterwards; else the refusal.
  Checked<void> setPinned(std::uint64_t id, bool pin, SearchRequest::Requester by);
  // At most 1,000 stored hits from `offset`; an unknown id gives a total of 0.
  HitPage viewPage(std::uint64_t id, std::uint64_t offset) const;
  // A copy of one source record of the session's storage; none for an unknown session or index.
  std::optional<SourceRecord> sourceRecord(std::uint64_t id, std::int32_t source) const;
  // The scope inventory of a finished session for evidence capture; empty while it has not finished.
  std::shared_ptr<SearchScopeReader> resultsForCapture(std::uint64_t id) const;

  // Sequence searches: the job that runs one (SequenceJob.h).
  class SequenceJob;

 private:
  Started launch(std::shared_ptr<Session> session);
  // The stages of `launch`, in order; a refusal is the text the user reads.
  struct DiskScope;
  // The request's definition checked and its relative times resolved; sets the session's open options.
  Checked<SearchDefinition> definitionToLaunch(Session& session) const;
  // The job's matcher or compiled predicate and the context the scans share.
  Checked<void> prepareQuery(Session& session, const SearchDefinition& definition, Job& job) const;
  // A scan of the stored hits of each earlier search the definition names.
  Checked<void> addRefineScans(Session& session, const SearchDefinition& definition, Job& job) const;
  // A scan of each open file in scope; the bytes they hold.
  std::uint64_t addDocumentScans(Session& session, const SearchDefinition& definition, DiskScope& disk,
                                 Job& job) const;
  void addEventTabScans(Session& session, const SearchDefinition& definition, const DiskScope& disk,
                        Job& job) const;
  void addFolderScan(Session& session, DiskScope disk, Job& job) const;
  Started launchFolder(std::shared_ptr<Session> session);
  bool pumpSearchJob();
  // Queues the notice of a session that has just ended, once.
  void noticeEnd(Session& session);
  std::shared_ptr<Session> trimCandidate(bool aiClientOnly) const;
  void recordClosure(const Session& session, ClosureReason reason, std::uint64_t forSession);
  bool isFileSearchFeeding(std::uint64_t id) const;

  // Session definitions, pinning and capture.
  // Deletes the session's pinned file when it lies in the pinned folder, and forgets it.
  void forgetPinnedFile(Session& session);

  // Results tasks.
  // A parent session's sources as a refine scan or an analysis reads them again: an open tab only
  // while it still shows the content that was searched.
  static std::vector<scan::RefineSource> refineSourcesOf(const Storage& storage, ISearchWorkspace* workspace);
  // How files outside a tab are probed: with the workspace's folder configuration files and a fixed
  // copy of the custom profiles. Window thread.
  scan::FolderOpenOptions openOptionsOf(const CustomFormatStore* store) const;
  void postResultsTask(const std::shared_ptr<ResultsTask>& task, const char* taskName);
  std::uint64_t sessionOfOpenedResults(const ResultsTask& task, ResultsOutcome& outcome);
  void takePinnedSave(const ResultsTask& task, ResultsOutcome& outcome);
  // Spaces out the next attempt; how many saves of the session have failed in a row.
  std::uint32_t notePinnedFailure(std::uint64_t id);

  // A pinned session whose save keeps failing is tried again later each time, never at every pump.
  struct PinnedRetry {
    std::uint32_t failures = 0;
    std::int64_t notBeforeNs = 0;  // steady clock
  };
  std::map<std::uint64_t, PinnedRetry> pinnedRetries_;  // by session id
  // The job-list entry of each analysis, by its number, and whether its end was reported.
  struct AnalysisJob {
    std::uint64_t jobEntry = 0;
    bool reported = false;
  };
  std::map<std::uint64_t, AnalysisJob> analysisJobs_;
  // Job entries: adds the session's entry, whose cancel action stops it, when there is a job list.
  void addJobEntry(const std::shared_ptr<Session>& session, std::u16string generatedDescription);
  // Sequence searches (SearchServiceSequence.cpp).
  Started launchSequence(std::shared_ptr<Session> session, const SearchDefinition& definition);

  // Tests look at the results tasks and their outcomes, which the window never reads.
  friend struct SearchServiceTestAccess;

  ISearchWorkspace* workspace_ = nullptr;
  TaskExecutor* executor_ = nullptr;
  const std::function<void()> notifier_;
  JobList* const jobs_ = nullptr;
  const std::function<std::u16string(std::u16string_view savedSearchId)> savedSearchLookup_;
  const std::function<std::shared_ptr<ILineRedactor>()> pinnedRedactor_;
  // The executor of file-name searches, made on first use; none: folder search is not available.
  std::function<TaskExecutor*()> fileSearchExecutor_;
  const FolderLimits folderLimits_;
  std::int32_t fileSearchWorkers_ = 2;
  const std::uint64_t keepLimit_ = kDefaultKeepLimit;
  std::uint64_t maxStored_ = kMaxStoredHits;  // a window test lowers it
  const std::uint64_t maxRunning_ = kMaxRunningSearches;
  const std::uint64_t sequenceStepLimit_ = kSequenceStepLimit;
  const bool interactiveSpeed_ = true;
  const bool prefilterAllowed_ = true;

  std::vector<FinishedNotice> events_;
  std::unique_ptr<FileSearchService> fileSearch_;
  std::uint64_t fileSearchSession_ = 0;
  std::uint64_t fileSearchTaken_ = 0;
  std::vector<std::shared_ptr<Session>> sessions_;  // oldest first
  std::vector<ClosureRecord> closures_;
  std::uint64_t shownSession_ = 0;
  std::u16string pinnedFolder_;
  std::shared_ptr<LeaseTable> leases_;
  std::uint64_t nextSessionId_ = 1;
  std::uint64_t changeCounter_ = 1;
  bool closing_ = false;

  std::vector<std::shared_ptr<ResultsTask>> resultsTasks_;  // in the order started
  std::vector<ResultsOutcome> finishedResults_;             // the latest kMaxFinishedResultsHeld outcomes
  std::uint64_t nextResultsTask_ = 1;
  std::vector<std::shared_ptr<AnalysisTask>> analyses_;
  std::map<std::uint64_t, std::uint64_t> analysisSearches_;  // analysis number -> the search it reads
  std::uint64_t nextAnalysis_ = 1;
  std::map<std::uint64_t, std::uint64_t> pinnedSaves_;  // results task number -> session id
  std::set<std::uint64_t> pinnedRestores_;              // opens that bring pinned sessions back
  bool restoringPinned_ = false;
};

}  // namespace qv

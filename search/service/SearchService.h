#pragma once
// Every search that runs in the window, whoever asked for it. Each search is a numbered session whose
// work runs as a job on a task executor in slices; the job notifies, and the window thread then calls
// `pump`, which takes what changed and trims the list. Every operation runs on the window thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/analysis/AnalysisRequest.h"
#include "search/analysis/AnalysisSnapshot.h"
#include "search/analysis/AnalysisTask.h"
#include "search/folderscan/FolderScan.h"
#include "search/launch/SearchRequest.h"
#include "search/scan/ResultEntry.h"
#include "search/service/ClosureRecord.h"
#include "search/service/SearchJob.h"
#include "search/service/SearchLease.h"
#include "search/service/SearchSession.h"
#include "search/service/SequencePage.h"

namespace qv {

class FileSearchService;
class ISearchWorkspace;
class JobList;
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

  // The decompression budget of every folder scan.
  using FolderLimits = scan::DecompressionBudget;
  using AnalysisTask = qv::AnalysisTask;

  static constexpr std::uint64_t kDefaultKeepLimit = 10;
  static constexpr std::uint64_t kMaxKeepLimit = 50;
  static constexpr std::uint64_t kMaxStoredHits = 5'000;
  static constexpr std::uint64_t kMaxRunningSearches = 2;
  static constexpr std::uint64_t kSequenceStepLimit = 100'000;
  static constexpr std::size_t kMaxClosures = 256;

  // `workspace` and `executor` are not owned and outlive the service.
  SearchService(ISearchWorkspace* workspace, TaskExecutor* executor, std::function<void()> notifier);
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
  // Takes what the jobs changed; whether anything visible changed.
  bool pump();
  // Stops every session and refuses every later start.
  void shutdown();
  // Removes the oldest sessions beyond `keepLimit` that are not running, pinned, leased or shown.
  void trimSessions();
  // The window's job list, where searches show as jobs; not owned, and none until the window sets it.
  void setJobList(JobList* list) { jobs = list; }

  ISearchWorkspace* workspace = nullptr;
  TaskExecutor* executor = nullptr;
  std::function<void()> notifier;
  std::function<std::u16string(std::u16string_view savedSearchId)> savedSearchLookup;
  FolderLimits folderLimits;
  std::function<TaskExecutor*()> fileSearchExecutor;
  std::int32_t fileSearchWorkers = 2;
  std::unique_ptr<FileSearchService> fileSearch;
  std::uint64_t fileSearchSession = 0;
  std::uint64_t fileSearchTaken = 0;
  std::uint64_t keepLimit = kDefaultKeepLimit;
  std::uint64_t maxStored = kMaxStoredHits;
  std::uint64_t maxRunning = kMaxRunningSearches;
  std::uint64_t sequenceStepLimit = kSequenceStepLimit;
  const bool prefilterAllowed = true;
  bool interactiveSpeed = true;
  std::vector<std::shared_ptr<Session>> sessions;  // oldest first
  std::vector<ClosureRecord> closures;
  std::uint64_t shownSession = 0;
  std::u16string pinnedFolder;
  std::shared_ptr<LeaseTable> leases;
  std::uint64_t nextSessionId = 1;
  std::uint64_t changeCounter = 1;
  bool closing = false;
  JobList* jobs = nullptr;

 private:
  Started launch(std::shared_ptr<Session> session);
  Started launchFolder(std::shared_ptr<Session> session);
  bool pumpSearchJob();
  std::shared_ptr<Session> trimCandidate(bool aiClientOnly) const;
  void recordClosure(const Session& session, ClosureReason reason, std::uint64_t forSession);
  bool isFileSearchFeeding(std::uint64_t id) const;
};

}  // namespace qv

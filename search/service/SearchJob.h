#pragma once
// The work of one search session: its scans, run one after the other in slices on a task executor.
// Each slice runs one step of the current scan, merges what it found into the session and says
// whether the executor should run it again; a scan that waits posts its own delayed re-run instead.
// The job ends the session: completed, incomplete, failed or cancelled, the hits kept in every case.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/predicates/CompiledPredicate.h"
#include "search/scan/Scan.h"
#include "search/scan/ScanContext.h"
#include "search/scan/Stored.h"
#include "search/sequence/SequenceRow.h"
#include "search/service/SearchSession.h"

namespace qv {

class TaskExecutor;

class SearchJob : public std::enable_shared_from_this<SearchJob> {
 public:
  static constexpr const char* kTaskName = "advanced search";
  static constexpr std::int64_t kNotifyIntervalNs = 200'000'000;

  SearchJob(std::shared_ptr<SearchSession> session, TaskExecutor* executor, std::function<void()> notifier);

  // One slice, on an executor thread: true when the executor should run it again at once.
  bool slice();
  // Posts the first slice; the task holds the job.
  void schedule();

  std::shared_ptr<SearchSession> session;
  TaskExecutor* executor = nullptr;
  std::function<void()> notifier;
  // The compiled predicate of a query that is not simple (the context shares it); a simple query's
  // text matcher lives in the context, where the scans read it.
  std::shared_ptr<const CompiledPredicate> predicate;
  std::vector<std::unique_ptr<scan::Scan>> scans;
  std::size_t current = 0;
  std::int64_t lastStarted = -1;
  scan::ScanContext context;  // its ledger is the job's; none for a search within results
  std::u16string firstReason;
  // Records of the current scan whose fields could not be read: such a source was not searched whole.
  std::uint64_t scanTooLarge = 0;
  std::int64_t lastNotify = 0;  // steady nanoseconds
  std::int64_t startedAt = 0;
  bool refinesSequence = false;
  std::vector<SequenceRow> parentSequences;
  std::vector<scan::Stored> parentHits;

 private:
  // What to do after a step, by its outcome.
  bool runSlice();
  void endAfterException(std::u16string_view what);
  bool afterStep(scan::ScanOutcome outcome, std::int32_t ledgerIndex);
  void closeScan(bool failed, std::int32_t ledgerIndex);
  void flush();
  void notify(bool forced);
  void complete();
  void finish(SessionState state, std::u16string text);
  void closeLedger(SessionState state);
  void rebuildSequences();
  std::u16string tooExpensiveText() const;
};

// The texts of a job's ends that others write too.
inline constexpr std::u16string_view kCancelledKeptText = u"Cancelled - the results found before are kept";
inline constexpr std::u16string_view kClosingCancelledText = u"Cancelled - Varnek is closing";

}  // namespace qv

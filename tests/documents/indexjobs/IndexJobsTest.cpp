/*
 * Drives IndexJobs with line index states and reads the resulting entries back from a JobList. The
 * first tests pass hand-made states to report() with a document id, so each step of a job's life
 * is exact; the last one indexes a real file through a session and takes its progress from there.
 * WorkerGate keeps the executor busy so that the job's starting state can be seen before any
 * indexing step runs.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "documents/indexjobs/IndexJobs.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Handed in as the current time; later reports add 1, 2 or 3 to it, so the order of events does
// not depend on a real clock.
constexpr std::int64_t kIndexJobNow = 134'000'000'000'000'000;

// Completeness is derived from the two offsets: 512 of 2048 is unfinished, 2048 of 2048 is
// complete, and 0 of 0 is complete as well.
LineIndexState headIndexState(bool wanted, std::uint64_t scannedTo, std::uint64_t tailStart) {
  LineIndexState state;
  state.headWanted = wanted;
  state.headScannedTo = scannedTo;
  state.tailStart = tailStart;
  state.headComplete = scannedTo >= tailStart;
  return state;
}

TEST(IndexJobsTest, HeadIndexRunsAsOneJobUntilItCompletes) {
  JobList list;
  IndexJobs index;
  const std::u16string path = u"/var/log/big.log";

  EXPECT_TRUE(index.report(list, 7, path, headIndexState(true, 0, 2048), kIndexJobNow));
  // The job is found by document id 7. After completion the same call gives 0, which means that no
  // job runs for the document.
  const std::uint64_t jobId = index.jobOf(7);
  const Job* job = list.entryOf(jobId);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->type, JobType::Index);
  EXPECT_EQ(job->title, u"Build line index");
  EXPECT_EQ(job->description, u"Index the lines of big.log");
  EXPECT_EQ(job->origin.object.kind, JobRefKind::Document);
  EXPECT_EQ(job->origin.object.id, path);
  EXPECT_EQ(job->origin.object.name, u"big.log");
  EXPECT_EQ(job->scope.kind, JobScopeKind::Source);
  EXPECT_EQ(job->scope.path, path);
  EXPECT_EQ(job->progress, 0.0);
  EXPECT_EQ(job->statusText, u"0 B of 2.00 KB");

  // A further report for the same document must update its entry, not add one: 512 / 2048 gives
  // 0.25 under the same job id.
  EXPECT_TRUE(index.report(list, 7, path, headIndexState(true, 512, 2048), kIndexJobNow + 1));
  EXPECT_EQ(index.jobOf(7), jobId);
  EXPECT_EQ(list.jobs().size(), 1u);
  EXPECT_EQ(list.entryOf(jobId)->progress, 0.25);
  EXPECT_EQ(list.entryOf(jobId)->statusText, u"512 B of 2.00 KB");

  EXPECT_TRUE(index.report(list, 7, path, headIndexState(true, 2048, 2048), kIndexJobNow + 2));
  job = list.entryOf(jobId);
  EXPECT_EQ(job->status, JobStatus::Completed);
  EXPECT_EQ(job->outcome, u"2.00 KB indexed");
  EXPECT_EQ(job->progress, 1.0);
  EXPECT_EQ(index.jobOf(7), 0u);
  // The document has no job any more, so only the complete state keeps this repeated report from
  // adding a second entry.
  EXPECT_FALSE(index.report(list, 7, path, headIndexState(true, 2048, 2048), kIndexJobNow + 3));
  EXPECT_EQ(list.jobs().size(), 1u);
}

TEST(IndexJobsTest, NoJobForAHeadThatIsNotWantedOrAlreadyComplete) {
  JobList list;
  IndexJobs index;
  EXPECT_FALSE(index.report(list, 1, u"/a.log", headIndexState(false, 0, 4096), kIndexJobNow));
  // This head is wanted, but with tailStart 0 there is nothing before the tail, so it counts as
  // complete from the start.
  EXPECT_FALSE(index.report(list, 1, u"/a.log", headIndexState(true, 0, 0), kIndexJobNow));
  EXPECT_TRUE(list.jobs().empty());
}

TEST(IndexJobsTest, ClosedOrAbandonedIndexDoesNotStayRunning) {
  JobList list;
  IndexJobs index;
  index.report(list, 1, u"/a.log", headIndexState(true, 100, 4096), kIndexJobNow);
  index.report(list, 2, u"/b.log", headIndexState(true, 100, 4096), kIndexJobNow);
  const std::uint64_t closed = index.jobOf(1);
  const std::uint64_t abandoned = index.jobOf(2);

  EXPECT_TRUE(index.documentClosed(list, 1, kIndexJobNow + 1));
  EXPECT_FALSE(index.documentClosed(list, 1, kIndexJobNow + 2));
  EXPECT_EQ(list.entryOf(closed)->status, JobStatus::Cancelled);
  EXPECT_EQ(list.entryOf(closed)->outcome, u"file closed");

  // The head is no longer wanted, which ends the job as Incomplete. The outcome uses this report's
  // numbers, 0 of 8192 bytes, not the earlier 100 of 4096.
  EXPECT_TRUE(index.report(list, 2, u"/b.log", headIndexState(false, 0, 8192), kIndexJobNow + 1));
  EXPECT_EQ(list.entryOf(abandoned)->status, JobStatus::Incomplete);
  EXPECT_EQ(list.entryOf(abandoned)->outcome, u"0 B of 8.00 KB");
  EXPECT_EQ(list.activeCount(), 0u);
}

// Occupies every worker of an executor until released, so that a task posted meanwhile waits: once
// all of them are held, no step of a document's job runs.
class WorkerGate {
 public:
  // A test that fails while the workers are held still lets the executor shut down.
  ~WorkerGate() { release(); }

  // Posts one blocking task per worker and returns once all of them have started. A count above
  // the executor's real number of workers would wait forever, since the surplus tasks could not
  // start; a lower one would leave a worker free.
  void hold(TaskExecutor& executor, int workers) {
    for (int i = 0; i < workers; ++i) {
      executor.post([this] {
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        // The wait gives up the mutex while it sleeps, so the other tasks can count themselves and
        // release() can get in.
        changed_.wait(lock, [this] { return released_; });
        return false;
      });
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, workers] { return held_ == workers; });
  }
  // May run twice, from the test and again from the destructor. The flag is never reset, so a gate
  // can hold workers only once.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  // Used in both directions: tasks tell hold() that they have started, and release() tells the
  // tasks to go on. Each waiter checks its own predicate, so a wake-up meant for another does no
  // harm.
  std::condition_variable changed_;
  int held_ = 0;
  bool released_ = false;
};

TEST(IndexJobsTest, FullIndexOfALargeDocumentProgressesAndCompletes) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string line = "2026-12-14 11:40:00 INFO a line of a large log file\n";
  const std::string bytes = test::logPastTailFromStartLimit(line);
  const std::string path = folder.write("big.log", bytes);
  DocumentOptions options;
  options.fullIndexLimit = 0;
  auto session = createDocumentSession(3, utf8ToUtf16(path), options, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));

  JobList list;
  IndexJobs index;
  EXPECT_FALSE(index.onIndexJobProgress(list, doc, kIndexJobNow));

  WorkerGate gate;
  // Must come before requestFullIndex(): with a worker free, indexing could move on before the
  // checks for a progress of 0.0.
  gate.hold(*harness.executor(), 2);
  doc.requestFullIndex();
  EXPECT_TRUE(index.onIndexJobProgress(list, doc, kIndexJobNow));
  const std::uint64_t jobId = index.jobOf(3);
  const Job* job = list.entryOf(jobId);
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->status, JobStatus::Running);
  EXPECT_EQ(job->progress, 0.0);
  EXPECT_EQ(job->description, u"Index the lines of big.log");
  // The total is the size of the part before the tail, not of the whole file.
  const std::u16string total = formatByteSize(doc.lineIndexState().tailStart);
  EXPECT_EQ(job->statusText, u"0 B of " + total);
  gate.release();

  double lastProgress = 0.0;
  // Every pass reports first and then reads the entry. While the job is active, progress may not
  // fall back and must stay below 1.0.
  ASSERT_TRUE(harness.waitFor(doc, [&] {
    index.onIndexJobProgress(list, doc, kIndexJobNow + 1);
    const Job* now = list.entryOf(jobId);
    if (now->active()) {
      EXPECT_GE(now->progress, lastProgress);
      EXPECT_LT(now->progress, 1.0);
      lastProgress = now->progress;
    }
    return !now->active();
  }));
  job = list.entryOf(jobId);
  EXPECT_EQ(job->status, JobStatus::Completed);
  EXPECT_EQ(job->outcome, total + u" indexed");
  EXPECT_EQ(index.jobOf(3), 0u);
  EXPECT_EQ(list.jobs().size(), 1u);
}

}  // namespace
}  // namespace qv

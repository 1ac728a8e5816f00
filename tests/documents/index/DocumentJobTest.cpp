/*
 * Runs a document's background job against real files and checks how it feeds appended data to
 * live alerts. A test opens a session, sets a slice callback, appends to the file and calls
 * refresh or kickJob; the job then calls the slice with a range and moves alertPosition to the
 * position it returns. Slices run on another thread than the test, so the state they share is held
 * by shared_ptr and guarded by a mutex. Tests wait for a condition under that mutex before they
 * check results.
 */
#include "documents/index/DocumentJob.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

struct SliceCalls {
  std::mutex mutex;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;  // from, data end
};

// Returning the data end tells the job that the whole range is done. The shared pointer keeps the
// record of calls alive as long as the job holds the slice.
DocumentJob::AlertSlice recording(const std::shared_ptr<SliceCalls>& calls) {
  return [calls](const DocumentJob::AlertSliceInput& in) -> std::optional<std::uint64_t> {
    std::lock_guard lock(calls->mutex);
    calls->ranges.emplace_back(in.from, in.dataEnd);
    return in.dataEnd;
  };
}

TEST(DocumentJobTest, LiveAlertsSetOnOldDataSeeOnlyWhatIsAppendedAfterwards) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string old = "old line one\nold line two\n";
  const std::string path = folder.write("app.log", old);
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));

  auto calls = std::make_shared<SliceCalls>();
  doc.setLiveAlerts(recording(calls));
  // Alerts start at the end of the existing 26 bytes, so the old lines are not searched.
  EXPECT_EQ(doc.alertStartPosition(), old.size());
  EXPECT_GT(doc.alertStartTime(), 0);
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before refresh looks at it.
  std::ofstream(path, std::ios::binary | std::ios::app) << "new line\n";
  doc.refresh(fileIdentityOf(doc.path()));
  ASSERT_TRUE(harness.waitFor(doc, [&] {
    std::lock_guard lock(doc.job()->mutex);
    return doc.job()->alertPosition == doc.size();
  }));
  std::lock_guard lock(calls->mutex);
  ASSERT_EQ(calls->ranges.size(), 1u);
  // One slice covers exactly the 9 appended bytes, from 26 to 35.
  EXPECT_EQ(calls->ranges[0].first, old.size());
  EXPECT_EQ(calls->ranges[0].second, old.size() + 9);
}

// A slice overtaken by a new alert start is discarded with its matches; the next one is kept.
TEST(DocumentJobTest, ASliceOvertakenMeanwhileHasItsMatchesDropped) {
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string path = folder.write("app.log", "one\n");
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));

  struct Verdicts {
    std::mutex mutex;
    std::vector<bool> kept;
    bool overtake = true;
  };
  auto verdicts = std::make_shared<Verdicts>();
  std::shared_ptr<DocumentJob> job = doc.job();
  doc.setLiveAlerts(
      // The job owns the slice: a raw pointer back to it makes no ownership cycle.
      [verdicts, owner = job.get()](const DocumentJob::AlertSliceInput& in) -> std::optional<std::uint64_t> {
        bool overtake = false;
        {
          std::lock_guard lock(verdicts->mutex);
          // True for the first slice only; later ones find false and run undisturbed. The lock
          // ends with this block, so the two mutexes are not held together.
          overtake = std::exchange(verdicts->overtake, false);
        }
        if (overtake) {
          std::lock_guard lock(owner->mutex);
          // The slice began at 4, the size of "one" and its line feed, and this sets the position
          // to 5. The job finds that it moved while the slice ran and must not overwrite it with
          // the slice's result.
          owner->alertPosition = in.from + 1;  // what a new alert start does while the slice runs
        }
        return in.dataEnd;
      },
      [verdicts](bool kept) {
        std::lock_guard lock(verdicts->mutex);
        verdicts->kept.push_back(kept);
        return kept;
      });
  std::ofstream(path, std::ios::binary | std::ios::app) << "two\nthree\n";
  doc.refresh(fileIdentityOf(doc.path()));
  ASSERT_TRUE(harness.waitFor(doc, [&] {
    std::lock_guard lock(verdicts->mutex);
    return !verdicts->kept.empty();
  }));
  doc.kickJob();  // as the new alert start would
  ASSERT_TRUE(harness.waitFor(doc, [&] {
    std::lock_guard lock(job->mutex);
    return job->alertPosition == doc.size();
  }));
  std::lock_guard lock(verdicts->mutex);
  // At least two, since the number of slices after the kick is not fixed; the first and last
  // verdicts are what matters.
  ASSERT_GE(verdicts->kept.size(), 2u);
  EXPECT_FALSE(verdicts->kept.front());
  EXPECT_TRUE(verdicts->kept.back());
}

TEST(DocumentJobTest, ALineStillBeingWrittenIsLeftForLiveAlerts) {
  test::TempFolder folder;
  const std::string path = folder.write("app.log", "done\nhalf writ");
  // With no executor or callback, the start is worked out without a background job.
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, nullptr, {});
  ASSERT_TRUE(session);
  // "done" and its line feed take 5 bytes. The start is there and not at the file size of 14, so
  // the unfinished line is seen by the alerts once it is complete.
  EXPECT_EQ((*session)->liveAlertStart(), 5u);
}

// A kick while a step runs gives exactly one more step, never a second task.
TEST(DocumentJobTest, KicksDuringAStepGiveExactlyOneMoreStep) {
  test::TempFolder folder;
  test::SessionHarness harness;
  // The unterminated tail lies behind the alert start, so there is work for a slice without
  // appending anything.
  const std::string path = folder.write("app.log", "complete\nunterminated");
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));

  struct Gate {
    std::mutex mutex;
    std::condition_variable wake;
    int calls = 0;
    int running = 0;
    int mostRunning = 0;
    bool released = false;
  };
  auto gate = std::make_shared<Gate>();
  doc.setLiveAlerts([gate](const DocumentJob::AlertSliceInput&) -> std::optional<std::uint64_t> {
    std::unique_lock lock(gate->mutex);
    ++gate->calls;
    // Counts this slice as running and keeps the highest number seen at once; 2 would mean that
    // two tasks overlapped.
    gate->mostRunning = std::max(gate->mostRunning, ++gate->running);
    gate->wake.notify_all();
    // Holds the step open until the test releases it. Waiting gives up the mutex, so the test can
    // read the counters meanwhile.
    gate->wake.wait(lock, [&] { return gate->released; });
    --gate->running;
    return std::nullopt;  // no progress: the step ends the work
  });
  {
    std::unique_lock lock(gate->mutex);
    ASSERT_TRUE(gate->wake.wait_for(lock, std::chrono::seconds(30), [&] { return gate->calls == 1; }));
  }
  // The first slice is blocked here, so all five kicks fall into the same step and must merge into
  // one more.
  for (int i = 0; i < 5; ++i) doc.kickJob();
  {
    std::lock_guard lock(gate->mutex);
    gate->released = true;
    gate->wake.notify_all();
  }
  std::shared_ptr<DocumentJob> job = doc.job();
  ASSERT_TRUE(harness.waitFor(doc, [&] {
    std::lock_guard lock(gate->mutex);
    // The second call alone is not the end: scheduled must also be false, which shows that no
    // further step is pending when the count is checked.
    return gate->calls == 2 && !job->scheduled.load();
  }));
  std::lock_guard lock(gate->mutex);
  EXPECT_EQ(gate->calls, 2);
  EXPECT_EQ(gate->mostRunning, 1);
}

}  // namespace
}  // namespace qv

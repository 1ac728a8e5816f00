/*
 * These tests drive a real metric service on a task executor against a fake provider, whose log
 * holds the values to return, the counters to refuse and a record of calls. Passes run on worker
 * threads and report back through a callback, so the fixture waits on a condition variable instead
 * of sleeping. Time as the service sees it comes from an atomic that moves only when a test adds
 * to it, while passes keep running in real time. Two tests build their own service, one without an
 * executor and one behind a blocked task.
 */
#include "metrics/service/MetricService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"
#include "support/metrics/FakeMetricProvider.h"

namespace qv {
namespace {

using test::fakeMetric;
using test::FakeMetricProvider;

// A fixed start for the fake clock, in the same ticks as kTicksPerSecond, so ages in the tests are
// exact sums and not wall-clock readings.
constexpr std::int64_t kServiceT0 = 133'000'000'000'000'000;

class MetricServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The service gets a plain pointer to the executor and callbacks that capture the fixture, so
    // both must outlive it; the order of the members below sees to that.
    service = std::make_unique<MetricService>(
        provider, &executor, [this] { onChanged(); }, [this] { return now.load(); });
  }

  // Called by the service, also from its passes. Taking the mutex before notifying means a change
  // cannot slip between the check of a condition and the start of the wait.
  void onChanged() {
    std::lock_guard lock(mutex);
    ++changes;
    changed.notify_all();
  }

  // Waits, generously, until `done` holds after some pass.
  bool waitUntil(const std::function<bool()>& done) {
    // The condition is checked before the first sleep, so one that already holds returns at once;
    // after 20 seconds without it the result is false. `done` runs with the mutex held and must
    // not lock it again.
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), done);
  }

  // An unknown series counts as zero samples, so a wait can poll a key before its first pass.
  std::uint64_t samplesOf(const MetricDefinition& metric) {
    const auto info = service->series(metric.key);
    return info ? info->sampleCount : 0;
  }

  // Counts attempts to add a counter under this id, refused ones included, which the retry test
  // relies on. The log has its own mutex because passes write to it meanwhile.
  int addsOf(std::uint32_t id) {
    std::lock_guard lock(provider->log->mutex);
    return static_cast<int>(std::count(provider->log->addedIds.begin(), provider->log->addedIds.end(), id));
  }

  std::shared_ptr<FakeMetricProvider> provider = std::make_shared<FakeMetricProvider>();
  std::atomic<std::int64_t> now{kServiceT0};
  std::mutex mutex;
  std::condition_variable changed;
  int changes = 0;
  // Goes before what its running passes call back into: its workers are joined first.
  TaskExecutor executor{2, false};
  // Declared last and so destroyed first, while the executor, the clock and the condition variable
  // it uses still exist.
  std::unique_ptr<MetricService> service;
};

TEST_F(MetricServiceTest, ConsumersOfOneCounterShareASeriesAtTheSmallestInterval) {
  const MetricDefinition cpu = fakeMetric(u"% Processor Time", u"_Total");
  provider->log->values[cpu.counter] = 42.5;
  // The metric is listed twice on purpose: it still makes one series, and "fast" appears once
  // among its consumers.
  const auto fast = service->addConsumer(u"fast", {cpu, cpu}, 1000);
  const auto slow = service->addConsumer(u"slow", {cpu}, 5000);
  ASSERT_TRUE(fast && slow);
  EXPECT_EQ(service->statusSummary().series, 1u);
  EXPECT_EQ(service->intervalSeconds(cpu.key), 1u);
  ASSERT_TRUE(waitUntil([&] { return samplesOf(cpu) >= 1; }));
  // A snapshot from before the takeover; its sample count is the lower bound that shows below that
  // no history was lost.
  const auto info = service->series(cpu.key);
  EXPECT_EQ(info->consumers, (std::vector<std::u16string>{u"fast", u"slow"}));
  EXPECT_EQ(info->newest->value, 42.5);
  EXPECT_EQ(info->localNames.counter, u"local % Processor Time");

  // The slow consumer's group takes the series over under a new id, with its history.
  service->unregisterConsumer(*fast);
  // With the 1000 ms consumer gone, the smallest interval left is 5000 ms, so 1 becomes 5 seconds
  // at once; the add under id 2 follows in a later pass and has to be waited for.
  EXPECT_EQ(service->intervalSeconds(cpu.key), 5u);
  ASSERT_TRUE(waitUntil([&] { return addsOf(2) == 1; }));
  EXPECT_GE(samplesOf(cpu), info->sampleCount);
  EXPECT_EQ(service->series(cpu.key)->consumers, (std::vector<std::u16string>{u"slow"}));
}

TEST_F(MetricServiceTest, RefusesWhatItCannotCollect) {
  const MetricDefinition one = fakeMetric(u"c");
  std::vector<MetricDefinition> tooMany;
  // 65 metrics are one more than a consumer may have; the series cap test below has lists of 64
  // accepted.
  for (int i = 0; i < 65; ++i) tooMany.push_back(fakeMetric(format(u"c{}", i)));
  // 1500 ms is not a whole number of seconds and is refused, where 1000, 2000 and 5000 are
  // accepted in other tests.
  EXPECT_EQ(service->addConsumer(u"x", {one}, 1500).error(),
            makeError(ErrorKind::InvalidArgument, "metric interval"));
  EXPECT_EQ(service->addConsumer(u"x", tooMany, 1000).error(),
            makeError(ErrorKind::LimitExceeded, "metrics per consumer"));
  EXPECT_EQ(service->registerConsumer(99, {one}, 1000).error(),
            makeError(ErrorKind::NotFound, "metric consumer"));
  // None of the refused calls may leave a half-registered consumer behind.
  EXPECT_EQ(service->statusSummary().consumers, 0u);
  service->stop();
  EXPECT_EQ(service->addConsumer(u"x", {one}, 1000).error(),
            makeError(ErrorKind::Cancelled, "metrics stopping"));
}

TEST_F(MetricServiceTest, TheSeriesCapEvictsTheOldestStoppedSeriesOnly) {
  std::vector<std::uint64_t> consumers;
  for (int c = 0; c < 4; ++c) {
    std::vector<MetricDefinition> list;
    // Three lists of 64 and one of 63 make 255 series, so `last` below takes the 256th and final
    // place.
    for (int i = 0; i < (c < 3 ? 64 : 63); ++i) list.push_back(fakeMetric(format(u"c{}-{}", c, i)));
    consumers.push_back(*service->addConsumer(format(u"consumer {}", c), list, 1000));
  }
  const MetricDefinition last = fakeMetric(u"last");
  const auto lastConsumer = service->addConsumer(u"last", {last}, 1000);
  ASSERT_TRUE(lastConsumer);
  ASSERT_TRUE(waitUntil([&] { return samplesOf(last) >= 1; }));
  // All 256 series are still collected, so none can be evicted and the new one is refused.
  EXPECT_EQ(service->addConsumer(u"more", {fakeMetric(u"more")}, 1000).error(),
            makeError(ErrorKind::LimitExceeded, "metric streams"));

  service->unregisterConsumer(*lastConsumer);
  ASSERT_TRUE(service->series(last.key));  // stopped, with its history
  // The stopped series gives up its place: the total stays at 256, all active again, so the next
  // consumer is refused as before.
  EXPECT_TRUE(service->addConsumer(u"more", {fakeMetric(u"more")}, 1000));
  EXPECT_FALSE(service->series(last.key));
  EXPECT_EQ(service->statusSummary().series, 256u);
  EXPECT_FALSE(service->addConsumer(u"again", {fakeMetric(u"again")}, 1000));
}

TEST_F(MetricServiceTest, StoppedSeriesKeepHistoryUntilOlderThanTheRetention) {
  const MetricDefinition kept = fakeMetric(u"kept");
  const MetricDefinition removed = fakeMetric(u"removed");
  const auto consumer = service->addConsumer(u"v", {kept, removed}, 1000);
  ASSERT_TRUE(waitUntil([&] { return samplesOf(kept) >= 1 && samplesOf(removed) >= 1; }));
  service->unregisterConsumer(*consumer);
  // An interval of 0 marks a series that is kept but no longer collected.
  EXPECT_EQ(service->series(kept.key)->intervalMs, 0u);

  const std::uint64_t before = service->changeCount();
  // The unknown key is skipped without an error and not counted, and the call as a whole raises
  // the change count by one.
  EXPECT_EQ(service->discardSeries({removed.key, u"unknown"}), 1u);
  EXPECT_EQ(service->changeCount(), before + 1);

  // The clock is now 14 min 59 s past the start, inside the 15 minutes; the two seconds added next
  // make it 15 min 1 s, and the series goes.
  now += 15 * kTicksPerMinute - kTicksPerSecond;
  service->setRetentionMinutes(15);
  EXPECT_TRUE(service->series(kept.key));
  now += 2 * kTicksPerSecond;
  service->setRetentionMinutes(15);
  EXPECT_FALSE(service->series(kept.key));
}

TEST(MetricServiceRetentionTest, RetentionIsClampedAndSizesEveryRing) {
  // Without an executor no pass runs, so the sizes and counts below cannot shift during the test.
  MetricService service(std::make_shared<FakeMetricProvider>(), nullptr, {});
  const MetricDefinition metric = fakeMetric(u"c");
  ASSERT_TRUE(service.addConsumer(u"v", {metric}, 1000));
  EXPECT_EQ(service.series(metric.key)->slotCount, 901u);
  struct Case {
    std::uint32_t asked, kept;
    std::uint64_t slots;
  };
  // A ring at a 1 s interval has one slot per second plus one: 5 minutes give 5 * 60 + 1 = 301.
  // Requests of 4 and 61 are clamped to 5 and 60. The last case returns to 15 minutes, which the
  // memory check below needs for its 901 slots.
  for (const Case& c : {Case{4, 5, 301}, Case{61, 60, 3601}, Case{15, 15, 901}}) {
    service.setRetentionMinutes(c.asked);
    EXPECT_EQ(service.retentionMinutes(), c.kept) << c.asked;
    EXPECT_EQ(service.series(metric.key)->slotCount, c.slots) << c.asked;
  }
  const MetricServiceSummary summary = service.statusSummary();
  EXPECT_EQ(summary.activeSeries, 1u);
  EXPECT_EQ(summary.groups, 1u);
  EXPECT_GE(summary.memoryBytes, 901 * sizeof(MetricSample) + 496 + 48);
  EXPECT_EQ(summary.passes, 0u);  // no executor: nothing is sampled
}

TEST_F(MetricServiceTest, ACounterThatCannotBeAddedShowsItsFailureAndIsRetried) {
  const MetricDefinition gone = fakeMetric(u"gone");
  const MetricDefinition fine = fakeMetric(u"fine");
  provider->log->refused[gone.counter] = ErrorKind::NotFound;
  ASSERT_TRUE(service->addConsumer(u"v", {gone, fine}, 1000));
  ASSERT_TRUE(waitUntil([&] { return samplesOf(gone) >= 1 && samplesOf(fine) >= 1; }));
  const auto failed = service->series(gone.key);
  // The failure is itself stored as a sample without a valid value, and the other counter of the
  // group is collected regardless.
  EXPECT_EQ(failed->newest->quality, MetricQuality::NotRunning);
  EXPECT_EQ(failed->statusText, u"fake status 42");
  EXPECT_EQ(service->series(fine.key)->newest->quality, MetricQuality::Valid);
  EXPECT_EQ(addsOf(1), 1);

  // Tried again once the minute has passed, not before.
  ASSERT_TRUE(waitUntil([&] { return samplesOf(gone) >= 2; }));
  EXPECT_EQ(addsOf(1), 1);
  // The second sample came while the fake clock stood still, so it brought no new attempt. Moving
  // the clock by 61 s passes the minute, and the next pass adds id 1 again.
  now += 61 * kTicksPerSecond;
  ASSERT_TRUE(waitUntil([&] { return addsOf(1) == 2; }));
}

TEST_F(MetricServiceTest, StopAllCancelsEveryGroupOnce) {
  ASSERT_TRUE(service->addConsumer(u"v", {fakeMetric(u"a")}, 1000));
  // A different interval from the first consumer's, so there is more than one group to cancel.
  ASSERT_TRUE(service->addConsumer(u"w", {fakeMetric(u"b")}, 2000));
  ASSERT_TRUE(waitUntil([&] { return service->statusSummary().passes >= 2; }));
  service->stopAll();
  EXPECT_EQ(service->statusSummary().groups, 0u);
  // A second call finds nothing left to cancel and must be harmless.
  service->stopAll();
  EXPECT_EQ(service->statusSummary().groups, 0u);
  EXPECT_FALSE(service->addConsumer(u"x", {fakeMetric(u"c")}, 1000));
}

TEST(MetricServiceLifetimeTest, APassQueuedBeforeDestructionDoesNothing) {
  TaskExecutor executor(1, false);
  // Declared after the executor, so on an early return it is destroyed first; that makes the
  // future ready and lets the waiting task end before the executor goes.
  std::promise<void> release;
  // share() turns the move-only future into one that can be copied along with the lambda.
  executor.post([gate = release.get_future().share()] {
    gate.wait();
    return false;
  });
  auto provider = std::make_shared<FakeMetricProvider>();
  std::atomic<int> callbacks{0};
  {
    MetricService service(provider, &executor, [&callbacks] { ++callbacks; });
    ASSERT_TRUE(service.addConsumer(u"v", {fakeMetric(u"c")}, 1000));
  }  // the pass is still queued behind the gate
  release.set_value();
  // The only worker takes this task after the queued pass, so once it has run the pass has had its
  // turn and the zeros below are final.
  std::promise<void> drained;
  executor.post([&drained] {
    drained.set_value();
    return false;
  });
  drained.get_future().wait();
  EXPECT_EQ(callbacks.load(), 0);
  EXPECT_EQ(provider->log->collects, 0);
  EXPECT_EQ(provider->log->queriesMade, 0);
}

}  // namespace
}  // namespace qv

/*
 * Checks the reading of process figures from /proc-style text, the live readings of the test
 * process, and the ring that keeps recent samples. The text parsers get fixed strings, so their
 * results are exact. The live test can only give lower bounds and an order between two readings.
 */
#include "os/statistics/ProcessStatistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "os/statistics/ProcText.h"
#include "os/statistics/SampleRing.h"

namespace qv {
namespace {

TEST(ProcessStatistics, MemoryAndThreadsFromStatusText) {
  const std::string_view status =
      "Name:\tvarnek\nThreads:\t7\nVmRSS:\t   2048 kB\nRssAnon:\t   1024 kB\nVmSwap:\t      16 kB\n";
  ProcessStatistics stats;
  ASSERT_TRUE(processMemoryFromStatus(status, stats));
  EXPECT_EQ(stats.workingSet, 2048u * 1024);
  // Private memory is the anonymous resident part plus what was swapped out: 1024 kB + 16 kB =
  // 1040 kB.
  EXPECT_EQ(stats.privateBytes, (1024u + 16u) * 1024);
  auto threads = threadCountFromStatus(status);
  ASSERT_TRUE(threads);
  EXPECT_EQ(*threads, 7u);

  ProcessStatistics missing;
  // VmRSS alone is not enough: without the private figures the whole reading fails.
  auto noMemory = processMemoryFromStatus("Name:\tx\nVmRSS:\t1 kB\n", missing);
  ASSERT_FALSE(noMemory);
  EXPECT_STREQ(noMemory.error().context, "GetProcessMemoryInfo");
  auto noThreads = threadCountFromStatus("Name:\tx\nThreadsX:\t3\n");
  ASSERT_FALSE(noThreads);
  EXPECT_EQ(noThreads.error(), makeError(ErrorKind::NotFound, "readThreadCount: this process"));
}

TEST(ProcessStatistics, ThisProcessIsReadable) {
  std::atomic<bool> stop{false};
  // The helper spins until told to stop, so at least two threads exist while the count is read. It
  // is joined before the first ASSERT, since a failed ASSERT returns from the test and destroying
  // a joinable thread ends the process.
  std::thread helper([&stop] {
    while (!stop.load()) std::this_thread::yield();
  });
  auto stats = readProcessStatistics();
  auto threads = readThreadCount();
  stop = true;
  helper.join();
  ASSERT_TRUE(stats) << stats.error();
  EXPECT_GT(stats->workingSet, 0u);
  EXPECT_GT(stats->privateBytes, 0u);
  EXPECT_GE(stats->handles, 3u);  // at least the standard streams
  ASSERT_TRUE(threads) << threads.error();
  EXPECT_GE(*threads, 2u);
  auto later = readProcessStatistics();
  ASSERT_TRUE(later);
  EXPECT_GE(later->cpuTime, stats->cpuTime);
}

TEST(ProcText, FieldNumberMatchesWholeNamesAtLineStart) {
  const std::string_view text = "MemTotalX: 5 kB\nMemTotal:   42 kB\n  Cached: 9 kB\nEmpty:\n";
  EXPECT_EQ(os::procFieldNumber(text, "MemTotal"), 42u);
  EXPECT_FALSE(os::procFieldNumber(text, "Cached"));  // not at the start of its line
  EXPECT_FALSE(os::procFieldNumber(text, "Empty"));
  EXPECT_FALSE(os::procFieldNumber(text, "Missing"));
  // The number does not fit in 64 bits, so there is no value rather than a wrapped one.
  EXPECT_FALSE(os::procFieldNumber("Big: 99999999999999999999999\n", "Big"));
}

TEST(SampleRing, KeepsTheLastSamplesOldestFirst) {
  SampleRing ring(300);
  EXPECT_EQ(ring.at(0), 0.0);
  EXPECT_EQ(ring.maximum(), 0.0);
  // 301 pushes into 300 places drop the oldest sample, 0: index 0 now holds 1 and index 299 holds
  // 300.
  for (int i = 0; i < 301; ++i) ring.push(i);
  EXPECT_EQ(ring.size(), 300u);
  EXPECT_EQ(ring.at(0), 1.0);
  EXPECT_EQ(ring.at(299), 300.0);
  EXPECT_EQ(ring.at(300), 0.0);
  EXPECT_EQ(ring.maximum(), 300.0);

  SampleRing partial(4);
  partial.push(-5);
  partial.push(2.5);
  EXPECT_EQ(partial.size(), 2u);
  EXPECT_EQ(partial.at(0), -5.0);
  EXPECT_EQ(partial.at(1), 2.5);
  EXPECT_EQ(partial.at(2), 0.0);
  SampleRing negative(2);
  negative.push(-1);
  EXPECT_EQ(negative.maximum(), 0.0);  // the largest starts from 0

  // A ring without capacity accepts a push and stays empty.
  SampleRing empty(0);
  empty.push(1);
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.at(0), 0.0);
}

}  // namespace
}  // namespace qv

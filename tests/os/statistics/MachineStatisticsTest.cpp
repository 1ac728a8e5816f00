#include "os/statistics/MachineStatistics.h"

#include <gtest/gtest.h>

#include <string>

#include "os/statistics/CpuPercent.h"

namespace qv {
namespace {

constexpr std::string_view kMachineStatText =
    "cpu  100 20 30 400 50 6 4 10 0 0\n"
    "cpu0 50 10 15 200 25 3 2 5 0 0\n"
    "intr 12345\n";

constexpr std::string_view kMachineMeminfoText =
    "MemTotal:       16000000 kB\n"
    "MemFree:         1000000 kB\n"
    "MemAvailable:    4000000 kB\n"
    "Buffers:          100000 kB\n"
    "Cached:          2000000 kB\n"
    "CommitLimit:    10000000 kB\n"
    "Committed_AS:    6000000 kB\n";

TEST(MachineStatistics, ReadsCpuTimesAndMemoryFromProcTexts) {
  auto stats = machineStatisticsFromProc(kMachineStatText, kMachineMeminfoText, 100);
  ASSERT_TRUE(stats);
  // USER_HZ ticks of 10 ms become 100-ns ticks; waiting for I/O is idle, kernel includes idle.
  EXPECT_EQ(stats->idleTime, (400u + 50u) * 100'000u);
  EXPECT_EQ(stats->userTime, (100u + 20u) * 100'000u);
  EXPECT_EQ(stats->kernelTime, (30u + 6u + 4u + 10u + 450u) * 100'000u);
  EXPECT_EQ(stats->totalPhysical, 16000000ull * 1024);
  EXPECT_EQ(stats->availablePhysical, 4000000ull * 1024);
  EXPECT_EQ(stats->memoryLoad, 75u);
  EXPECT_EQ(stats->commitLimit, 10000000ull * 1024);
  EXPECT_EQ(stats->availableCommit, 4000000ull * 1024);
}

TEST(MachineStatistics, OldKernelsAndOvercommitGiveSoundFigures) {
  // No MemAvailable: free plus buffers and page cache. A charge beyond the limit leaves nothing available.
  const std::string meminfo =
      "MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\nCommitLimit: 500 kB\n"
      "Committed_AS: 900 kB\n";
  auto stats = machineStatisticsFromProc("cpu 1 2 3 4\n", meminfo, 100);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->availablePhysical, 400u * 1024);
  EXPECT_EQ(stats->memoryLoad, 60u);
  EXPECT_EQ(stats->availableCommit, 0u);
}

TEST(MachineStatistics, UnreadableTextsNameTheirStep) {
  const struct {
    std::string_view stat;
    std::string_view meminfo;
    const char* context;
  } cases[] = {
      {"intr 1\n", kMachineMeminfoText, "GetSystemTimes"},
      {"cpu 1 2\n", kMachineMeminfoText, "GetSystemTimes"},
      {kMachineStatText, "MemTotal: 1000 kB\n", "GlobalMemoryStatusEx"},
      {kMachineStatText, "MemTotal: 0 kB\nMemAvailable: 0 kB\nCommitLimit: 1 kB\nCommitted_AS: 1 kB\n",
       "GlobalMemoryStatusEx"},
  };
  for (const auto& c : cases) {
    auto stats = machineStatisticsFromProc(c.stat, c.meminfo, 100);
    ASSERT_FALSE(stats) << c.stat << c.meminfo;
    EXPECT_STREQ(stats.error().context, c.context);
  }
}

TEST(MachineStatistics, ThisMachineIsReadable) {
  auto first = readMachineStatistics();
  ASSERT_TRUE(first) << first.error();
  EXPECT_GT(first->totalPhysical, 0u);
  EXPECT_LE(first->availablePhysical, first->totalPhysical);
  EXPECT_LE(first->memoryLoad, 100u);
  EXPECT_GE(first->kernelTime, first->idleTime);
  EXPECT_GE(readProcessorCount(), 1u);
  auto second = readMachineStatistics();
  ASSERT_TRUE(second);
  const auto share = cpuSharePercent(*first, *second);
  if (share) {
    EXPECT_GE(*share, 0.0);
    EXPECT_LE(*share, 100.0);
  }
}

TEST(CpuPercent, MachineShareFromTwoSamples) {
  MachineStatistics earlier;
  earlier.idleTime = 1000;
  earlier.kernelTime = 1500;
  earlier.userTime = 500;
  MachineStatistics later = earlier;
  later.idleTime += 300;
  later.kernelTime += 500;  // 300 of it idle
  later.userTime += 500;
  ASSERT_TRUE(cpuSharePercent(earlier, later));
  EXPECT_DOUBLE_EQ(*cpuSharePercent(earlier, later), 70.0);

  // No busy time in between: 0 %.
  MachineStatistics idleOnly = earlier;
  idleOnly.idleTime += 400;
  idleOnly.kernelTime += 400;
  ASSERT_TRUE(cpuSharePercent(earlier, idleOnly));
  EXPECT_DOUBLE_EQ(*cpuSharePercent(earlier, idleOnly), 0.0);

  // No time passed, or a counter went back: no figure.
  EXPECT_FALSE(cpuSharePercent(earlier, earlier));
  MachineStatistics wentBack = later;
  wentBack.idleTime = earlier.idleTime - 1;
  EXPECT_FALSE(cpuSharePercent(earlier, wentBack));
  wentBack = later;
  wentBack.userTime = earlier.userTime - 1;
  EXPECT_FALSE(cpuSharePercent(earlier, wentBack));
}

TEST(CpuPercent, ProcessShareOfAllProcessors) {
  // 1 s of CPU over 1 s on 4 processors is a quarter of the PC.
  ASSERT_TRUE(processCpuPercent(0, 10'000'000, 0, 10'000'000, 4));
  EXPECT_DOUBLE_EQ(*processCpuPercent(0, 10'000'000, 0, 10'000'000, 4), 25.0);
  // More CPU than wall time on one processor is clamped to 100.
  EXPECT_DOUBLE_EQ(*processCpuPercent(0, 30, 100, 110, 1), 100.0);
  EXPECT_FALSE(processCpuPercent(50, 40, 0, 10, 1));  // CPU time went back
  EXPECT_FALSE(processCpuPercent(0, 10, 10, 10, 1));  // no time passed
  EXPECT_FALSE(processCpuPercent(0, 10, 20, 10, 1));  // times out of order
  EXPECT_FALSE(processCpuPercent(0, 10, 0, 10, 0));   // no processor
}

}  // namespace
}  // namespace qv

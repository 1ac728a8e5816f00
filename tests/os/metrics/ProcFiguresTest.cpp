#include "os/metrics/ProcFigures.h"

#include <gtest/gtest.h>

#include "metrics/definition/ProcessNames.h"
#include "os/metrics/ProcSnapshot.h"

namespace qv::os {
namespace {

TEST(ProcFiguresTest, StatGivesBusyAndTotalTicksPerProcessor) {
  const ProcStatFigures stat = parseProcStat(
      "cpu  100 10 50 800 40 5 5 0 7 0\n"
      "cpu0 60 5 25 400 20 3 2 0 0 0\n"
      "cpu12 40 5 25 400 20 2 3 0 0 0\n"
      "intr 1 2 3\nctxt 987654\nbtime 1\nprocs_running 9\nprocs_blocked 0\n");
  ASSERT_EQ(stat.cpus.size(), 3u);
  // Idle (4th) and I/O wait (5th) are not busy; guest time is already inside user time.
  EXPECT_EQ(stat.cpus.at(kProcAllCpus).busy, 170u);
  EXPECT_EQ(stat.cpus.at(kProcAllCpus).total, 1010u);
  EXPECT_EQ(stat.cpus.at(12).busy, 75u);
  EXPECT_EQ(stat.contextSwitches, 987654u);
  EXPECT_EQ(stat.running, 9u);
}

TEST(ProcFiguresTest, DiskStatsCountSectorsOfWholeDisksOnly) {
  const auto disks = parseDiskStats(
      " 259 0 nvme0n1 100 0 2000 50 30 0 400 10 2 60 70 0 0 0 0\n"
      " 259 1 nvme0n1p1 90 0 1800 40 30 0 400 10 0 50 50 0 0 0 0\n"
      "   7 0 loop0 5 0 10 0 0 0 0 0 0 0 0\n",
      [](std::string_view name) { return name == "nvme0n1"; });
  ASSERT_EQ(disks.size(), 1u);
  const ProcDiskFigures& disk = disks.at("nvme0n1");
  EXPECT_EQ(disk.reads, 100u);
  EXPECT_EQ(disk.readBytes, 2000u * 512);
  EXPECT_EQ(disk.writes, 30u);
  EXPECT_EQ(disk.writeBytes, 400u * 512);
  EXPECT_EQ(disk.inProgress, 2u);
  EXPECT_EQ(disk.readMs, 50u);
  EXPECT_EQ(disk.writeMs, 10u);
}

TEST(ProcFiguresTest, VmstatPagingAddsMajorFaultsAndSwapOuts) {
  EXPECT_EQ(parseVmstatPaging("pgpgin 999\npgmajfault 120\npswpin 7\npswpout 30\n"), 150u);
  EXPECT_EQ(parseVmstatPaging("pgmajfault 5\n"), 5u);
  EXPECT_FALSE(parseVmstatPaging("pgpgin 1\nnr_free_pages 2\n").has_value());
}

TEST(ProcFiguresTest, NetDevGivesBytesAndPacketsPerInterface) {
  const auto interfaces = parseNetDev(
      "Inter-|   Receive                                                |  Transmit\n"
      " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo "
      "colls "
      "carrier compressed\n"
      "    lo:  5000      50    0    0    0     0          0         0     5000      50    0    0    0     0 "
      "      0          0\n"
      "  eth0:123456789 1000    0    0    0     0          0         0   987654     900    0    0    0     0 "
      "      0          0\n");
  ASSERT_EQ(interfaces.size(), 2u);
  EXPECT_EQ(interfaces.at("eth0").received, 123456789u);
  EXPECT_EQ(interfaces.at("eth0").sent, 987654u);
  EXPECT_EQ(interfaces.at("eth0").packets, 1900u);
}

TEST(ProcFiguresTest, ProcessFiguresSurviveOddNames) {
  // A command name may hold blanks and brackets.
  EXPECT_EQ(parseProcessCpuTicks("42 (a) (b c) S 1 42 42 0 -1 4194560 100 0 0 0 250 30 0 0 20 0 1 0 5 1 1"),
            280u);
  EXPECT_FALSE(parseProcessCpuTicks("42 (short) S 1"));
  const auto io = parseProcIo("rchar: 1000\nwchar: 200\nsyscr: 3\nsyscw: 4\nread_bytes: 0\n");
  ASSERT_TRUE(io);
  EXPECT_EQ(io->read, 1000u);
  EXPECT_EQ(io->written, 200u);
  EXPECT_FALSE(parseProcIo("syscr: 3\n"));
}

TEST(ProcFiguresTest, ProcessesOfOneNameAreNumberedByTheirIds) {
  const std::vector<ProcProcessName> processes = {{7, u"b"}, {9, u"a"}, {12, u"b"}, {30, u"B"}, {40, u"b"}};
  const std::vector<ProcessEntry> entries = procProcessEntries(processes);
  const std::vector<ProcessEntry> expected = {{u"a", 9}, {u"b", 7}, {u"B", 30}, {u"b#1", 12}, {u"b#2", 40}};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(findProcInstance(processes, u"b"), 7u);
  EXPECT_EQ(findProcInstance(processes, u"b#2"), 40u);
  EXPECT_FALSE(findProcInstance(processes, u"b#3"));
  EXPECT_FALSE(findProcInstance(processes, u"c"));
}

TEST(ProcFiguresTest, AWineProgramIsListedByTheNameItIsFollowedBy) {
  EXPECT_EQ(procInstanceName(u"notepad.EXE"), normalizeProcessName(u"notepad.exe"));
  EXPECT_EQ(procInstanceName(u".exe"), u".exe");
  EXPECT_EQ(procInstanceName(u"bash"), u"bash");
}

}  // namespace
}  // namespace qv::os

#include "os/statistics/MachineStatistics.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>

#include "core/time/TimeValue.h"
#include "os/statistics/ProcText.h"

namespace qv {

namespace {

constexpr std::uint64_t kMeminfoUnit = 1024;  // /proc/meminfo counts in kB

// The ten counters of the "cpu" line: user nice system idle iowait irq softirq steal guest guest_nice.
// Older kernels give fewer; the missing ones count as 0.
std::optional<std::array<std::uint64_t, 10>> machineCpuCounters(std::string_view procStat) {
  if (procStat.substr(0, 4) != "cpu " && procStat.substr(0, 4) != "cpu\t") return std::nullopt;
  std::array<std::uint64_t, 10> counters{};
  std::size_t pos = 3;
  std::size_t read = 0;
  while (read < counters.size()) {
    while (pos < procStat.size() && (procStat[pos] == ' ' || procStat[pos] == '\t')) ++pos;
    if (pos >= procStat.size() || procStat[pos] < '0' || procStat[pos] > '9') break;
    std::uint64_t value = 0;
    for (; pos < procStat.size() && procStat[pos] >= '0' && procStat[pos] <= '9'; ++pos) {
      const auto digit = static_cast<std::uint64_t>(procStat[pos] - '0');
      if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
    counters[read++] = value;
  }
  if (read < 4) return std::nullopt;  // user, nice, system and idle are there since the first kernels
  return counters;
}

}  // namespace

Result<MachineStatistics> machineStatisticsFromProc(std::string_view procStat, std::string_view meminfo,
                                                    std::uint64_t clockTicksPerSecond) {
  const auto counters = machineCpuCounters(procStat);
  if (!counters || clockTicksPerSecond == 0) return makeError(ErrorKind::InvalidData, "GetSystemTimes");
  const auto& c = *counters;
  const std::uint64_t tickScale =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(kTicksPerSecond) / clockTicksPerSecond);
  // Guest time is already part of user time; waiting for I/O is idle; stolen time was not ours to use
  // but kept the processor from this machine's work, so it counts as busy.
  const std::uint64_t idle = c[3] + c[4];
  const std::uint64_t user = c[0] + c[1];
  const std::uint64_t kernel = c[2] + c[5] + c[6] + c[7] + idle;

  const auto total = os::procFieldNumber(meminfo, "MemTotal");
  auto available = os::procFieldNumber(meminfo, "MemAvailable");
  if (!available) {
    // Kernels before 3.14 have no MemAvailable: free memory plus the caches it can take back.
    const auto free = os::procFieldNumber(meminfo, "MemFree");
    if (free) {
      available = *free + os::procFieldNumber(meminfo, "Buffers").value_or(0) +
                  os::procFieldNumber(meminfo, "Cached").value_or(0);
    }
  }
  const auto commitLimit = os::procFieldNumber(meminfo, "CommitLimit");
  const auto committed = os::procFieldNumber(meminfo, "Committed_AS");
  if (!total || *total == 0 || !available || !commitLimit || !committed) {
    return makeError(ErrorKind::InvalidData, "GlobalMemoryStatusEx");
  }

  MachineStatistics stats;
  stats.idleTime = idle * tickScale;
  stats.kernelTime = kernel * tickScale;
  stats.userTime = user * tickScale;
  stats.totalPhysical = *total * kMeminfoUnit;
  stats.availablePhysical = std::min(*available, *total) * kMeminfoUnit;
  stats.memoryLoad = static_cast<std::uint32_t>((*total - std::min(*available, *total)) * 100 / *total);
  stats.commitLimit = *commitLimit * kMeminfoUnit;
  // Without strict overcommit the charge may pass the limit; nothing is available then.
  stats.availableCommit = (*commitLimit - std::min(*committed, *commitLimit)) * kMeminfoUnit;
  return stats;
}

Result<MachineStatistics> readMachineStatistics() {
  auto procStat = os::readProcText(u"/proc/stat", "GetSystemTimes");
  if (!procStat) return procStat.error();
  auto meminfo = os::readProcText(u"/proc/meminfo", "GlobalMemoryStatusEx");
  if (!meminfo) return meminfo.error();
  const long clockTicks = sysconf(_SC_CLK_TCK);
  if (clockTicks <= 0) return lastError("GetSystemTimes");
  return machineStatisticsFromProc(*procStat, *meminfo, static_cast<std::uint64_t>(clockTicks));
}

std::uint32_t readProcessorCount() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online < 1 ? 1u : static_cast<std::uint32_t>(online);
}

}  // namespace qv

/*
 * Turns the growth of counters between two readings into percentages, for the machine or for one
 * process, and gives nothing where a difference or the division would be meaningless.
 */
#include "os/statistics/CpuPercent.h"

#include <algorithm>

namespace qv {

std::optional<double> cpuSharePercent(const MachineStatistics& earlier, const MachineStatistics& later) {
  if (later.kernelTime < earlier.kernelTime || later.userTime < earlier.userTime ||
      later.idleTime < earlier.idleTime) {
    return std::nullopt;
  }
  // Kernel time includes idle time. With kernel +60, user +40 and idle +70, the total is 100 and
  // the busy share 30%.
  const std::uint64_t total = (later.kernelTime - earlier.kernelTime) + (later.userTime - earlier.userTime);
  if (total == 0) return std::nullopt;
  const std::uint64_t idle = later.idleTime - earlier.idleTime;
  // The minimum keeps the unsigned difference from wrapping when idle grew more than the total.
  return static_cast<double>(total - std::min(total, idle)) * 100.0 / static_cast<double>(total);
}

std::optional<double> processCpuPercent(std::uint64_t earlierCpu, std::uint64_t laterCpu,
                                        std::int64_t earlierTime, std::int64_t laterTime,
                                        std::uint32_t processors) {
  if (laterCpu < earlierCpu || earlierTime >= laterTime || processors == 0) return std::nullopt;
  // CPU time and clock time must share one unit: 50 used in 100 on 4 processors is 12.5%.
  const double elapsed = static_cast<double>(laterTime - earlierTime) * static_cast<double>(processors);
  return std::clamp(static_cast<double>(laterCpu - earlierCpu) / elapsed * 100.0, 0.0, 100.0);
}

}  // namespace qv

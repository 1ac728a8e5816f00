#pragma once
// How busy the whole machine is: CPU times since boot and the state of physical memory and of the
// commit charge, read from /proc/stat and /proc/meminfo.

#include <cstdint>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

// Times are in 100-ns ticks since boot; sizes in bytes.
struct MachineStatistics {
  std::uint64_t idleTime = 0;
  std::uint64_t kernelTime = 0;  // includes the idle time, so that kernel + user is all the time there was
  std::uint64_t userTime = 0;
  std::uint32_t memoryLoad = 0;  // percent of physical memory in use
  std::uint64_t totalPhysical = 0;
  std::uint64_t availablePhysical = 0;
  std::uint64_t commitLimit = 0;
  std::uint64_t availableCommit = 0;
};

// The error's context is "GetSystemTimes" when the CPU times cannot be read, "GlobalMemoryStatusEx"
// when the memory figures cannot.
Result<MachineStatistics> readMachineStatistics();

// The same from the texts of /proc/stat and /proc/meminfo, with `clockTicksPerSecond` the unit of the
// CPU times in /proc/stat.
Result<MachineStatistics> machineStatisticsFromProc(std::string_view procStat, std::string_view meminfo,
                                                    std::uint64_t clockTicksPerSecond);

// The logical processors online, at least 1.
std::uint32_t readProcessorCount();

}  // namespace qv

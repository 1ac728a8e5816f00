#pragma once
// CPU percentages from two samples of the counters.

#include <cstdint>
#include <optional>

#include "os/statistics/MachineStatistics.h"

namespace qv {

// The busy share of all processors between the two samples; nothing when a counter went back or no
// time passed.
std::optional<double> cpuSharePercent(const MachineStatistics& earlier, const MachineStatistics& later);

// This process's share of the whole machine (all processors) between two readings, clamped to
// 0..100; nothing when the CPU time went back, the times are not in order or there is no processor.
std::optional<double> processCpuPercent(std::uint64_t earlierCpu, std::uint64_t laterCpu,
                                        std::int64_t earlierTime, std::int64_t laterTime,
                                        std::uint32_t processors);

}  // namespace qv

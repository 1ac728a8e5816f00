#pragma once
// The ticks of a metric chart's time axis: whole multiples of a step of 1 s to 1 h, the first step
// that leaves at least the minimum spacing between ticks.

#include <cstdint>
#include <vector>

namespace qv {

// Times in 100-ns ticks since 1601 UTC, so a step's multiples fall on whole UTC seconds, minutes and
// hours. Nothing when `from` is not before `to` or the width is not above 0.
std::vector<std::int64_t> timeAxisTicks(std::int64_t from, std::int64_t to, double width,
                                        double minimumSpacing);

}  // namespace qv

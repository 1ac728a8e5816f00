#pragma once
// A short text for a duration in 100-ns ticks: "45 s", "2 min", "2 min 30 s", "2 h 0 min".

#include <cstdint>
#include <string>

namespace qv {

std::u16string formatDurationTicks(std::int64_t ticks);

}  // namespace qv

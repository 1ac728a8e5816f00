#pragma once
// Wall-clock times of the computer's current zone back to UTC.

#include <cstdint>
#include <optional>

namespace qv {

// The UTC ticks of a local wall-clock time, with the daylight-saving rules of its date; the part
// below a millisecond is kept. Nothing for negative ticks or a time the system cannot convert.
std::optional<std::int64_t> localTimeToUtcTicks(std::int64_t localTicks);

}  // namespace qv

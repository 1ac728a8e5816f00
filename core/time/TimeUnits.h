#pragma once
// Ratios of the units that clocks (nanoseconds) and shown durations (milliseconds, seconds) come in; the
// ratios of record time ticks are TimeValue's.

#include <cstdint>

namespace qv {

inline constexpr std::int64_t kMillisPerSecond = 1'000;
inline constexpr std::int64_t kMillisPerMinute = 60'000;
inline constexpr std::int64_t kNanosPerMilli = 1'000'000;
inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

}  // namespace qv

#pragma once
// The high-resolution clock of the diagnostics: a monotonic counter with a fixed frequency, read as
// cheaply as the system allows.

#include <cstdint>

namespace qv {

// The counter now; never 0 on a running system, so 0 can mean "not taken".
std::int64_t perfCounterNow();
// Counts per second of perfCounterNow.
std::int64_t perfCounterFrequency();
// Microseconds from `start` to now, computed so that long intervals cannot overflow.
std::uint64_t qpcMicrosSince(std::int64_t start);
// Microseconds of a counter difference, in the same overflow-safe way.
std::uint64_t perfCounterMicros(std::int64_t difference, std::int64_t frequency);

// Steady-clock nanoseconds of the first call; the program entry calls it early so that it marks the
// process start.
std::int64_t processStartTime();
// The start taken by the executable that this process replaced (exec), adopted before the first call of
// processStartTime; false, and nothing adopted, for a time that cannot be that start.
bool adoptProcessStartTime(std::int64_t start);

}  // namespace qv

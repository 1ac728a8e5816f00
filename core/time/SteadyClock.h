#pragma once
// The monotonic clock that deadlines, waits and elapsed times are measured on, in nanoseconds.

#include <chrono>
#include <cstdint>

namespace qv {

inline std::int64_t steadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace qv

#pragma once
// The period of the monitoring tick: 50 ms after the next lease expiry or window boundary, at least
// every minute and at most every 200 ms.

#include <cstdint>

namespace qv::app {

inline constexpr std::int64_t kMonitorTickIdleMs = 60'000;
inline constexpr std::int64_t kMonitorTickMinMs = 200;

// `next` is 0 when nothing is due.
constexpr std::int64_t monitorTickPeriodMs(std::int64_t now, std::int64_t next) {
  if (next == 0) return kMonitorTickIdleMs;
  const std::int64_t d = (next - now) / 10'000;
  if (d < 150) return kMonitorTickMinMs;
  return d + 50 < kMonitorTickIdleMs ? d + 50 : kMonitorTickIdleMs;
}

}  // namespace qv::app

#include "metrics/units/TimeAxisTicks.h"

#include <array>

#include "core/time/TimeValue.h"

namespace qv {

std::vector<std::int64_t> timeAxisTicks(std::int64_t from, std::int64_t to, double width,
                                        double minimumSpacing) {
  static constexpr std::array<std::int64_t, 13> kStepSeconds = {1,   2,   5,   10,  15,   30,  60,
                                                                120, 300, 600, 900, 1800, 3600};
  std::vector<std::int64_t> ticks;
  if (from >= to || !(width > 0)) return ticks;
  const double wanted = static_cast<double>(to - from) / width * minimumSpacing;
  std::int64_t step = kStepSeconds.back() * kTicksPerSecond;
  for (const std::int64_t seconds : kStepSeconds)
    if (static_cast<double>(seconds * kTicksPerSecond) >= wanted) {
      step = seconds * kTicksPerSecond;
      break;
    }
  // The first multiple at or after `from`, rounding towards the future for times before 1601 too.
  std::int64_t tick = from / step * step;
  if (tick < from) tick += step;
  for (; tick <= to; tick += step) {
    ticks.push_back(tick);
    if (tick > to - step) break;  // the next step would pass `to` (and may overflow)
  }
  return ticks;
}

}  // namespace qv

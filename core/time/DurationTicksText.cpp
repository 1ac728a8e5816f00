/*
 * Cuts a tick count down to whole units and shows seconds below two minutes, minutes below two
 * hours, and hours with minutes from there on.
 */
#include "core/time/DurationTicksText.h"

#include "core/base/Format.h"
#include "core/time/TimeValue.h"

namespace qv {

std::u16string formatDurationTicks(std::int64_t ticks) {
  const std::int64_t s = ticks / kTicksPerSecond;
  const std::int64_t m = ticks / kTicksPerMinute;
  const std::int64_t h = ticks / kTicksPerHour;
  if (s < 120) return format(u"{} s", s);
  // 7,199 s gives "119 min 59 s".
  if (s < 7200) return s % 60 == 0 ? format(u"{} min", m) : format(u"{} min {} s", m, s - 60 * m);
  return format(u"{} h {} min", h, m - 60 * h);
}

}  // namespace qv

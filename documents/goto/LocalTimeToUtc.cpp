/*
 * Splits local ticks into calendar fields, has mktime apply the zone's rules, and rebuilds ticks
 * from the seconds it returns.
 */
#include "documents/goto/LocalTimeToUtc.h"

#include <time.h>

#include <cerrno>

#include "core/time/TimeValue.h"

namespace qv {

std::optional<std::int64_t> localTimeToUtcTicks(std::int64_t localTicks) {
  if (localTicks < 0) return std::nullopt;
  const TimeParts parts = splitTicks(localTicks);
  tm fields{};
  fields.tm_year = static_cast<int>(parts.date.year - 1900);
  fields.tm_mon = parts.date.month - 1;
  fields.tm_mday = parts.date.day;
  fields.tm_hour = parts.hour;
  fields.tm_min = parts.minute;
  fields.tm_sec = parts.second;
  fields.tm_isdst = -1;  // the zone's rules decide whether daylight saving applies on that date
  errno = 0;
  const time_t seconds = mktime(&fields);
  // -1 is also a real result, the last second before 1970 in UTC, so errno, cleared beforehand,
  // decides.
  if (seconds == static_cast<time_t>(-1) && errno != 0) return std::nullopt;
  // mktime knows whole seconds only; the milliseconds and the ticks below them are added back.
  const std::int64_t utc = ticksFromUnixTime(seconds, 0) + parts.millisecond * kTicksPerMillisecond +
                           localTicks % kTicksPerMillisecond;
  if (utc < 0) return std::nullopt;
  return utc;
}

}  // namespace qv

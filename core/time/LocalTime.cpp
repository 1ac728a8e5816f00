/*
 * Converts UTC ticks to local time through the C library's localtime_r. toLocalClock does the
 * conversion for both the text functions and fileTimeToLocal, and gives nothing for negative ticks
 * or a failed call; the callers turn that into "?" or an empty optional.
 */
#include "core/time/LocalTime.h"

#include <time.h>

#include "core/base/Format.h"

namespace qv {

namespace {

struct LocalClock {
  tm fields{};
  // Carried separately because tm holds nothing finer than a second.
  std::int64_t ticksWithinSecond = 0;
};

std::optional<LocalClock> toLocalClock(std::int64_t utcTicks) {
  if (utcTicks < 0) return std::nullopt;
  const std::int64_t sinceEpoch = utcTicks - kTicksTo1970;
  std::int64_t seconds = sinceEpoch / kTicksPerSecond;
  std::int64_t rest = sinceEpoch % kTicksPerSecond;
  // Division rounds toward zero, so instants before 1970 need a step down to keep the rest
  // positive: one tick before 1970 gives 0 and -1, which becomes second -1 and rest 9,999,999.
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  LocalClock clock;
  const time_t asTimeT = static_cast<time_t>(seconds);
  if (localtime_r(&asTimeT, &clock.fields) == nullptr) return std::nullopt;
  clock.ticksWithinSecond = rest;
  return clock;
}

}  // namespace

std::u16string formatLocalTime(std::int64_t utcTicks, bool withDate, bool withMillis) {
  const auto clock = toLocalClock(utcTicks);
  if (!clock) return u"?";
  const tm& t = clock->fields;
  std::u16string text;
  if (withDate) text = format(u"{:04}-{:02}-{:02} ", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  text += format(u"{:02}:{:02}:{:02}", t.tm_hour, t.tm_min, t.tm_sec);
  if (withMillis) text += format(u".{:03}", clock->ticksWithinSecond / kTicksPerMillisecond);
  return text;
}

std::u16string formatLocalTimestamp(std::int64_t utcTicks) {
  return formatLocalTime(utcTicks, true, true);
}

std::optional<std::int64_t> fileTimeToLocal(std::int64_t utcTicks) {
  const auto clock = toLocalClock(utcTicks);
  if (!clock) return std::nullopt;
  std::int64_t local = 0;
  // tm_gmtoff is the zone's offset in seconds east of UTC at that instant, daylight saving
  // included. One hour east adds 3,600 * 10,000,000 ticks; a sum that overflows or falls below
  // zero is refused.
  if (__builtin_add_overflow(utcTicks, static_cast<std::int64_t>(clock->fields.tm_gmtoff) * kTicksPerSecond,
                             &local) ||
      local < 0) {
    return std::nullopt;
  }
  return local;
}

CalendarDate localDateToday() {
  const time_t now = time(nullptr);
  tm t{};
  localtime_r(&now, &t);
  return CalendarDate{static_cast<std::uint16_t>(t.tm_year + 1900), static_cast<std::uint8_t>(t.tm_mon + 1),
                      static_cast<std::uint8_t>(t.tm_mday)};
}

}  // namespace qv

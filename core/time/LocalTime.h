#pragma once
// Times for people in the computer's current time zone (the TZ rules the C library has loaded).

#include <cstdint>
#include <optional>
#include <string>

#include "core/time/TimeValue.h"

namespace qv {

// "2024-03-01 " (withDate), "08:00:00", ".250" (withMillis) in local time; "?" when the ticks cannot be
// converted (negative, or beyond the system's range).
std::u16string formatLocalTime(std::int64_t utcTicks, bool withDate, bool withMillis);
// "2024-03-01 08:00:00.250" in local time; "?" when the ticks cannot be converted.
std::u16string formatLocalTimestamp(std::int64_t utcTicks);
// The same instant as local wall-clock ticks, with the zone's daylight-saving rules of that date; the
// part below a second is kept. Nothing for negative ticks or a failed conversion.
std::optional<std::int64_t> fileTimeToLocal(std::int64_t utcTicks);
// Today's date in local time.
CalendarDate localDateToday();

}  // namespace qv

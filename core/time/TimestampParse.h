#pragma once
// What the program accepts as a time in a log: the whole text of a field, or the time at the head of a
// line. Pure functions of their text; no allocation.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/time/TimeValue.h"

namespace qv {

// The whole text (after trimming blanks, tabs, quotes and square brackets) must be a time: an ISO-like
// date and time, YYYYMMDD-time, YYYYMMDDHHMM[SS[.f]] with an optional zone (message headers), the
// access-log form 10/Oct/2000:13:55:36 -0700, a time of day, or an epoch count of seconds or milliseconds
// (2000 to 2100). Kind none when it is not.
RecordTime parseTimestamp(std::u16string_view text);

// The BSD syslog time "Jun 14 15:16:01" (the day padded with a blank or a zero, an optional fraction),
// which names no year: it is read as a local wall-clock time in the latest year that puts it at most a
// day after `referenceLocalTicks` (a log's times lie before the moment it was last written, give or take
// the zone). Kind none when the text is not such a time.
RecordTime parseYearlessTimestamp(std::u16string_view text, std::int64_t referenceLocalTicks);

// How many characters at the start of `text` form a date-time or a time of day; 0 when none do.
std::size_t timestampPrefixLength(std::u16string_view text);

}  // namespace qv

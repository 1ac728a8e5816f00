#pragma once
// What the program accepts as a time in a log: the whole text of a field, or the time at the head of a
// line. Pure functions of their text; no allocation.

#include <cstddef>
#include <string_view>

#include "core/time/TimeValue.h"

namespace qv {

// The whole text (after trimming blanks, tabs, quotes and square brackets) must be a time: an ISO-like
// date and time, YYYYMMDD-time, YYYYMMDDHHMM[SS[.f]] with an optional zone (message headers), the
// access-log form 10/Oct/2000:13:55:36 -0700, a time of day, or an epoch count of seconds or milliseconds
// (2000 to 2100). Kind none when it is not.
RecordTime parseTimestamp(std::u16string_view text);

// How many characters at the start of `text` form a date-time or a time of day; 0 when none do.
std::size_t timestampPrefixLength(std::u16string_view text);

}  // namespace qv

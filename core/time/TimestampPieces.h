#pragma once
// The pieces timestamp readers are built from: readers over a text cursor (digits, fractions, a time of
// day, a zone), the calendar check that makes ticks, month abbreviations and the timestamp shape test.
// None of them allocates: they sit on the path of every parsed record.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/text/cursor/TextCursor.h"

namespace qv {

// Exactly `count` ASCII digits; fails without moving.
std::optional<int> readDigits(TextCursor& cursor, int count);

// Every digit at the cursor, the first seven kept as 100-ns ticks (".5" gives 5,000,000); fails without
// moving when no digit is there.
std::optional<std::int64_t> readFraction(TextCursor& cursor);

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;  // up to 60: a leap second is the caller's to fold
  std::int64_t fraction = 0;
};

// HH:MM, then ":SS" and a fraction after "." or ","; fails without moving on a bad shape or range.
std::optional<TimeOfDay> readTimeOfDay(TextCursor& cursor, bool secondsRequired);

// Blanks, then "Z", the whole rest "UTC" or "GMT", or +HH[[:]MM]: the offset east of UTC in ticks.
// Fails without moving.
std::optional<std::int64_t> readZoneOffset(TextCursor& cursor);

enum class TimeAndZoneKind : std::uint8_t {
  none = 0,
  utc = 1,        // a zone was given; the ticks are UTC
  wallClock = 2,  // no zone; the ticks are the time as written
};

struct TimeAndZone {
  TimeAndZoneKind kind = TimeAndZoneKind::none;
  std::int64_t ticks = 0;
};

// The time (and zone) that follows a date and must end the text.
TimeAndZone readTimeAndZone(TextCursor& cursor, int year, int month, int day);

// Ticks since 1601 of a proleptic Gregorian date and time in 1601 to 9999; nothing for an impossible
// date or time (a 30 February is refused, never carried into March).
std::optional<std::int64_t> makeTicks(int year, int month, int day, int hour, int minute, int second,
                                      std::int64_t fraction);

// 1 to 12 for exactly "Jan" ... "Dec", else 0.
int monthFromAbbreviation(std::u16string_view text);

// Whether the text has the shape of a date, a date and time, or a time (ranges are not looked at).
bool looksLikeTimestamp(std::u16string_view text);

// Four hex digits of either case at `pos` as a 16-bit value; fails without moving.
std::optional<std::uint16_t> readHexQuad(std::string_view bytes, std::size_t& pos);

}  // namespace qv

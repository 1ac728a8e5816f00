#pragma once
// Time values: signed 64-bit counts of 100-ns ticks since 1601-01-01 00:00:00 UTC, with the kind a
// record's time carries, and the proleptic Gregorian calendar arithmetic under every time text.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

inline constexpr std::int64_t kNanosecondsPerTick = 100;
inline constexpr std::int64_t kTicksPerMillisecond = 10'000;
inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerMinute = 600'000'000;
inline constexpr std::int64_t kTicksPerHour = 36'000'000'000;
inline constexpr std::int64_t kTicksPerDay = 864'000'000'000;
// Ticks between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t kTicksTo1970 = 116'444'736'000'000'000;

enum class TimeKind : std::uint8_t {
  none = 0,       // no time; every text of it is empty
  instant = 1,    // a point in UTC
  local = 2,      // wall-clock time as written in the log, no zone; never converted
  timeOfDay = 3,  // ticks since midnight, no date
};

// The kind's name in stored JSON ("none", "instant", "local", "timeOfDay").
std::u16string_view timeKindName(TimeKind kind);
std::optional<TimeKind> timeKindFromName(std::u16string_view name);

struct RecordTime {
  TimeKind kind = TimeKind::none;
  std::int64_t ticks = 0;  // meaningless for kind none

  friend bool operator==(const RecordTime&, const RecordTime&) = default;
};

struct CalendarDate {
  std::uint16_t year = 0;
  std::uint8_t month = 0;  // 1 to 12
  std::uint8_t day = 0;    // 1 to 31

  friend bool operator==(const CalendarDate&, const CalendarDate&) = default;
};

// A proleptic Gregorian date with an unbounded year, for arithmetic on any tick value.
struct CivilDate {
  std::int64_t year = 1970;
  int month = 1;
  int day = 1;

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Day numbers count days since 1970-01-01 (day 0), negative before it.
CivilDate civilFromDays(std::int64_t days);
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
bool isLeapYear(std::int64_t year);
int daysInMonth(std::int64_t year, int month);  // 0 for a month outside 1 to 12

// Ticks split into their calendar date and the time within the day (floor division, so a time before
// 1970 lies on the previous day with a positive time of day).
struct TimeParts {
  CivilDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  std::int64_t tickOfSecond = 0;  // 0 to 9,999,999
};
TimeParts splitTicks(std::int64_t ticks);

// Ticks of a calendar date and time, or nothing when a field is out of range (month 13, 30 February,
// hour 24 ...) or the year lies outside 1601 to 30827.
std::optional<std::int64_t> ticksFromParts(int year, int month, int day, int hour, int minute, int second,
                                           int millisecond);

// A POSIX time (seconds and nanoseconds since 1970) as ticks; the part below a tick is dropped.
constexpr std::int64_t ticksFromUnixTime(std::int64_t seconds, std::int64_t nanoseconds) {
  return kTicksTo1970 + seconds * kTicksPerSecond + nanoseconds / kNanosecondsPerTick;
}

// The current UTC time, as precise as the system clock gives it.
std::int64_t preciseNow();

}  // namespace qv

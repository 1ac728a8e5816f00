/*
 * Converts between tick counts, day numbers and calendar fields, and names the time kinds.
 * civilFromDays and daysFromCivil are inverses over day numbers; splitTicks goes through the
 * first, ticksFromParts through the second after checking its fields. Nothing is kept between
 * calls, and only preciseNow reads anything outside its arguments.
 */
#include "core/time/TimeValue.h"

#include <time.h>

namespace qv {

namespace {

constexpr std::int64_t kDaysPerEra = 146'097;
constexpr std::int64_t kShiftTo0000March1 = 719'468;
constexpr int kFirstSystemYear = 1601;
constexpr int kLastSystemYear = 30827;

// Rounds toward minus infinity where the built-in division rounds toward zero: -1 / 400 gives 0,
// this gives -1. Eras and days before their origin depend on that. It holds for either sign of b.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::u16string_view timeKindName(TimeKind kind) {
  switch (kind) {
    case TimeKind::instant:
      return u"instant";
    case TimeKind::local:
      return u"local";
    case TimeKind::timeOfDay:
      return u"timeOfDay";
    case TimeKind::none:
      break;
  }
  return u"none";
}

// Searches through timeKindName, so both directions share one spelling; a new kind has to join
// this list too, or its stored name will not read back. The match is exact, case included.
std::optional<TimeKind> timeKindFromName(std::u16string_view name) {
  for (TimeKind kind : {TimeKind::none, TimeKind::instant, TimeKind::local, TimeKind::timeOfDay}) {
    if (timeKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

// Years are counted from 1 March, which puts the leap day last and gives the months before it a
// fixed pattern of lengths. Day 0 becomes z = 719,468, era 4, day 135,080 of the era, year 369 of
// it and day 306 of that year, hence month 10 after March, day 1: 1970-01-01.
CivilDate civilFromDays(std::int64_t days) {
  const std::int64_t z = days + kShiftTo0000March1;
  const std::int64_t era = floorDiv(z, kDaysPerEra);
  const std::int64_t dayOfEra = z - era * kDaysPerEra;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, month, day};
}

std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // January and February belong to the year that began the March before. 2000-03-01 is then day 0
  // of era 5, and 5 * 146,097 - 719,468 gives day 11,017.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
  const std::int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPerEra + dayOfEra - kShiftTo0000March1;
}

bool isLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

TimeParts splitTicks(std::int64_t ticks) {
  // Work relative to 1601 so that no tick value can overflow on the way.
  const std::int64_t daysSince1601 = floorDiv(ticks, kTicksPerDay);
  std::int64_t withinDay = ticks % kTicksPerDay;
  // The remainder takes the sign of ticks, so it is lifted to match the floored day: tick -1 gives
  // 23:59:59.9999999 on 1600-12-31.
  if (withinDay < 0) withinDay += kTicksPerDay;
  constexpr std::int64_t kDays1601To1970 = kTicksTo1970 / kTicksPerDay;
  TimeParts parts;
  parts.date = civilFromDays(daysSince1601 - kDays1601To1970);
  parts.hour = static_cast<int>(withinDay / kTicksPerHour);
  parts.minute = static_cast<int>(withinDay % kTicksPerHour / kTicksPerMinute);
  parts.second = static_cast<int>(withinDay % kTicksPerMinute / kTicksPerSecond);
  parts.tickOfSecond = withinDay % kTicksPerSecond;
  parts.millisecond = static_cast<int>(parts.tickOfSecond / kTicksPerMillisecond);
  return parts;
}

std::optional<std::int64_t> ticksFromParts(int year, int month, int day, int hour, int minute, int second,
                                           int millisecond) {
  if (year < kFirstSystemYear || year > kLastSystemYear) return std::nullopt;
  // A month outside 1 to 12 has 0 days, so this test refuses it as well.
  if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  if (millisecond < 0 || millisecond > 999) return std::nullopt;
  const std::int64_t days = daysFromCivil(year, month, day);
  return kTicksTo1970 + days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
         second * kTicksPerSecond + millisecond * kTicksPerMillisecond;
}

std::int64_t preciseNow() {
  // This is the wall clock, which can be set back; a later call may return a smaller value.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return ticksFromUnixTime(now.tv_sec, now.tv_nsec);
}

}  // namespace qv

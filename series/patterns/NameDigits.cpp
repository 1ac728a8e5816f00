/*
 * Holds the arithmetic under name matching and name reading: digit runs become numbers, and
 * numbers become a day count or a second of the day. Values out of range come back as nullopt.
 */
#include "series/patterns/NameDigits.h"

#include "core/text/find/CharClass.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

constexpr std::int64_t kFirstNameYear = 1970;
constexpr std::int64_t kLastNameYear = 2199;

}  // namespace

std::uint64_t digitsValue(std::u16string_view name, std::size_t position, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = position; i < position + count && i < name.size(); ++i) {
    // Nothing here checks for a digit or for overflow, so callers pass ranges they have already
    // read as digits.
    value = value * 10 + static_cast<std::uint64_t>(name[i] - u'0');
  }
  return value;
}

std::optional<std::size_t> readDigits(std::u16string_view name, std::size_t position, std::size_t max,
                                      bool variable) {
  std::size_t end = position;
  while (end < name.size() && end - position < max && isAsciiDigit(name[end])) ++end;
  const std::size_t read = end - position;
  // Reading stops at `max` even if more digits follow; a caller that minds must look at the
  // character at the returned end.
  if (read == 0 || (!variable && read != max)) return std::nullopt;
  return end;
}

bool isCalendarDate(std::int64_t year, int month, int day) {
  if (year < kFirstNameYear || year > kLastNameYear) return false;
  return day >= 1 && day <= daysInMonth(year, month);
}

std::optional<std::int32_t> civilDay(std::int64_t year, int month, int day) {
  if (!isCalendarDate(year, month, day)) return std::nullopt;
  // With years capped at 2199 the count stays below 85,000, so the narrowing loses nothing.
  return static_cast<std::int32_t>(daysFromCivil(year, month, day));
}

std::optional<std::int32_t> secondOfDay(int hour, int minute, int second) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  return hour * 3600 + minute * 60 + second;
}

}  // namespace qv

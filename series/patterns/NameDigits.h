#pragma once
// The digits and calendar values of a dated file name, shared by the pattern matcher and the readings of
// a name.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// '-', '.' or '_'.
constexpr bool isDateSeparator(char16_t c) {
  return c == u'-' || c == u'.' || c == u'_';
}

// The decimal value of `count` digits at `position` (0 for a count of 0); the caller has checked them.
std::uint64_t digitsValue(std::u16string_view name, std::size_t position, std::size_t count);

// Reads ASCII digits from `position` while fewer than `max` were read. The end position when at least one
// digit was read and, unless `variable`, exactly `max`.
std::optional<std::size_t> readDigits(std::u16string_view name, std::size_t position, std::size_t max,
                                      bool variable);

// A Gregorian date of 1970 to 2199.
bool isCalendarDate(std::int64_t year, int month, int day);

// Days since 1970-01-01 of a date that isCalendarDate accepts.
std::optional<std::int32_t> civilDay(std::int64_t year, int month, int day);

// hour * 3600 + minute * 60 + second for a valid time of day.
std::optional<std::int32_t> secondOfDay(int hour, int minute, int second);

}  // namespace qv

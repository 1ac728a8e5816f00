/*
 * Reads a UTC timestamp by fixed character positions: separators first, then digits and ranges,
 * then the calendar conversion, with the fraction added last. A failure at any stage gives
 * nothing.
 */
#include "eventlog/history/SystemTimeText.h"

#include "core/time/TimeValue.h"

namespace qv {
namespace {

// Callers pass slices of two or four characters, so the int cannot overflow.
std::optional<int> systemTimeDigits(std::u16string_view text) {
  int value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// The fraction between the "." and the "Z" in ticks, or nothing when it holds a non-digit.
std::optional<std::int64_t> systemTimeFraction(std::u16string_view digits) {
  std::int64_t ticks = 0;
  // Seven digits are exactly one tick of 100 ns. Missing ones count as zero, so ".5" gives
  // 5,000,000 ticks.
  for (std::size_t i = 0; i < 7; ++i) {
    const char16_t c = i < digits.size() ? digits[i] : u'0';
    if (c < u'0' || c > u'9') return std::nullopt;
    ticks = ticks * 10 + (c - u'0');
  }
  // Digits past the seventh are dropped without rounding, but must still be digits.
  for (std::size_t i = 7; i < digits.size(); ++i)
    if (digits[i] < u'0' || digits[i] > u'9') return std::nullopt;
  return ticks;
}

}  // namespace

std::optional<std::int64_t> parseSystemTime(std::u16string_view text) {
  // The length is tested first because the fixed indexes below depend on it.
  if (text.size() < 20 || text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u' ') ||
      text[13] != u':' || text[16] != u':' || text.back() != u'Z')
    return std::nullopt;
  std::int64_t fraction = 0;
  if (text.size() != 20) {
    if (text[19] != u'.') return std::nullopt;
    // Skips the 20 characters through the "." and leaves off the closing "Z", hence 21.
    const auto ticks = systemTimeFraction(text.substr(20, text.size() - 21));
    if (!ticks) return std::nullopt;
    fraction = *ticks;
  }
  const auto year = systemTimeDigits(text.substr(0, 4));
  const auto month = systemTimeDigits(text.substr(5, 2));
  const auto day = systemTimeDigits(text.substr(8, 2));
  const auto hour = systemTimeDigits(text.substr(11, 2));
  const auto minute = systemTimeDigits(text.substr(14, 2));
  const auto second = systemTimeDigits(text.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute >= 60 || *second > 60)
    return std::nullopt;
  // A leap second counts as the last second of its minute plus one.
  const int wholeSecond = *second == 60 ? 59 : *second;
  const auto ticks = ticksFromParts(*year, *month, *day, *hour, *minute, wholeSecond, 0);
  if (!ticks) return std::nullopt;
  // 23:59:60 is converted as 23:59:59 and moved on one second, landing on 00:00:00 of the next
  // day.
  return *ticks + (*second == 60 ? kTicksPerSecond : 0) + fraction;
}

}  // namespace qv

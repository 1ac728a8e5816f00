/*
 * Turns a raw metric number into text whose precision depends on its size and unit.
 * formatMetricValue turns away non-finite values, lets unitText pick the form for the unit, and
 * finally removes a sign left on a rounded zero. The public number helpers skip that last step, so
 * a direct caller can still get "-0".
 */
#include "search/describe/MetricValueText.h"

#include <array>
#include <cmath>
#include <string_view>

#include "core/base/Format.h"

namespace qv {

namespace {

constexpr double kLargestWholeCount = 1e15;  // beyond this a double's whole digits are not exact
constexpr std::size_t kMaxByteDivisions = 5;
constexpr std::array<std::u16string_view, kMaxByteDivisions> kBytePrefixes = {u"KiB", u"MiB", u"GiB", u"TiB",
                                                                              u"PiB"};

std::u16string secondsText(double value) {
  const double magnitude = std::fabs(value);
  if (value == 0) return u"0 s";
  if (magnitude < 0.001) return format(u"{} \u00b5s", formatShortNumber(value * 1'000'000));
  if (magnitude < 1) return format(u"{} ms", formatShortNumber(value * 1'000));
  return format(u"{} s", formatShortNumber(value));
}

std::u16string unitText(double value, MetricUnit unit) {
  switch (unit) {
    case MetricUnit::Count:
      // Whole counts show no decimals (1200 gives "1,200"), but a fractional one such as an
      // average of 2.5 gives "2.50".
      if (value == std::trunc(value) && std::fabs(value) < kLargestWholeCount)
        return formatGroupedInteger(value);
      return formatShortNumber(value);
    case MetricUnit::Percent:
      return format(u"{:.1f} %", value);
    case MetricUnit::Bytes:
      return formatByteQuantity(value, u"");
    case MetricUnit::BytesPerSecond:
      return formatByteQuantity(value, u"/s");
    case MetricUnit::PerSecond:
      return (std::fabs(value) < 100 ? format(u"{:.1f}", value) : formatGroupedInteger(value)) + u" /s";
    case MetricUnit::Seconds:
      return secondsText(value);
  }
  return formatGroupedInteger(value);
}

// A negative value that rounds to zero shows without its sign.
void dropMinusZero(std::u16string& text) {
  // Looks for a digit from 1 to 9 anywhere in the text: "-0.0 %" loses its sign, "-0.5 %" keeps
  // it. This relies on unit names that contain no digits.
  if (text.size() < 2 || text.front() != u'-') return;
  for (const char16_t c : text) {
    if (c >= u'1' && c <= u'9') return;
  }
  text.erase(0, 1);
}

}  // namespace

std::u16string formatGroupedInteger(double value) {
  // The sign is kept apart so that it does not count as a digit when the commas are placed.
  const std::u16string digits = format(u"{:.0f}", std::fabs(value));
  std::u16string text = value < 0 ? u"-" : u"";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: in "1234567" before the 2 and
    // the 5.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += u',';
    text += digits[i];
  }
  return text;
}

std::u16string formatShortNumber(double value) {
  const double magnitude = std::fabs(value);
  if (magnitude < 10) return format(u"{:.2f}", value);
  if (magnitude < 100) return format(u"{:.1f}", value);
  return formatGroupedInteger(value);
}

std::u16string formatByteQuantity(double value, std::u16string_view suffix) {
  if (std::fabs(value) < 1'024) return format(u"{:.0f} B{}", value, suffix);
  std::size_t divisions = 0;
  // Runs at least once, so divisions - 1 is a valid index. 1,572,864 is divided twice to 1.5 and
  // gives "1.50 MiB"; after five divisions the number just grows in PiB.
  do {
    value /= 1'024;
    ++divisions;
  } while (std::fabs(value) >= 1'024 && divisions < kMaxByteDivisions);
  return format(u"{} {}{}", formatShortNumber(value), kBytePrefixes[divisions - 1], suffix);
}

std::u16string formatMetricValue(double value, MetricUnit unit) {
  if (!std::isfinite(value)) return u"-";
  std::u16string text = unitText(value, unit);
  dropMinusZero(text);
  return text;
}

}  // namespace qv

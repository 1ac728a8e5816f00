/*
 * Reads durations, relative ranges and operator words into typed values, and writes a tick span
 * back as words. Both number readers trim and lower-case a copy first, then look the unit up in
 * their own table. A duration is a sum of terms kept in milliseconds until the end, while a
 * relative range is one whole count already multiplied in ticks. The limits are checked along the
 * way, so that the 64-bit products cannot overflow.
 */
#include "search/definition/DefinitionTexts.h"

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"
#include "core/time/TimeValue.h"
#include "search/definition/SearchDefinition.h"

namespace qv {

namespace {

constexpr std::uint64_t kMaxDurationMs = 864'000'000;  // 10 days
constexpr std::size_t kDurationFractionDigits = 3;     // milliseconds of a second
constexpr std::uint64_t kRelativeDigitsCeiling = 999'999;

struct UnitWord {
  std::u16string_view word;
  // Milliseconds in kDurationUnits but ticks in kRangeUnits, so a factor is only meaningful
  // together with its table.
  std::uint64_t factor;
};

// The empty word makes a bare number seconds: "10" is 10 s, and "1h 30" is one hour and 30
// seconds. The range table has no such row, so "-15" is refused.
constexpr UnitWord kDurationUnits[] = {
    {u"", 1'000},
    {u"s", 1'000},
    {u"sec", 1'000},
    {u"secs", 1'000},
    {u"second", 1'000},
    {u"seconds", 1'000},
    {u"ms", 1},
    {u"msec", 1},
    {u"millisecond", 1},
    {u"milliseconds", 1},
    {u"m", 60'000},
    {u"min", 60'000},
    {u"mins", 60'000},
    {u"minute", 60'000},
    {u"minutes", 60'000},
    {u"h", 3'600'000},
    {u"hr", 3'600'000},
    {u"hour", 3'600'000},
    {u"hours", 3'600'000},
};

// The relative range's words differ from the duration's: days, but no "secs", "mins", "hr" or "ms".
constexpr UnitWord kRangeUnits[] = {
    {u"s", kTicksPerSecond},       {u"sec", kTicksPerSecond},     {u"second", kTicksPerSecond},
    {u"seconds", kTicksPerSecond}, {u"m", kTicksPerMinute},       {u"min", kTicksPerMinute},
    {u"minute", kTicksPerMinute},  {u"minutes", kTicksPerMinute}, {u"h", kTicksPerHour},
    {u"hour", kTicksPerHour},      {u"hours", kTicksPerHour},     {u"d", kTicksPerDay},
    {u"day", kTicksPerDay},        {u"days", kTicksPerDay},
};

// The comparison is exact, so callers pass words that are already lower-case and trimmed.
template <std::size_t N>
std::optional<std::uint64_t> factorOf(const UnitWord (&units)[N], std::u16string_view word) {
  for (const auto& unit : units) {
    if (unit.word == word) return unit.factor;
  }
  return std::nullopt;
}

void skipSpaces(std::u16string_view text, std::size_t& pos) {
  while (pos < text.size() && isSpaceOrTab(text[pos])) ++pos;
}

// One term of a duration in milliseconds, or nothing when it is not one.
std::optional<std::uint64_t> durationTerm(std::u16string_view text, std::size_t& pos) {
  std::uint64_t whole = 0;
  std::size_t digits = 0;
  for (; pos < text.size() && isAsciiDigit(text[pos]); ++pos, ++digits) {
    whole = whole * 10 + static_cast<std::uint64_t>(text[pos] - u'0');
    // Checking after every digit also keeps `whole` small enough that the product with the largest
    // factor, 3,600,000, fits 64 bits.
    if (whole > kMaxDurationMs) return std::nullopt;  // no unit can bring it back below the limit
  }
  if (digits == 0) return std::nullopt;
  std::uint64_t fraction = 0;
  std::uint64_t denominator = 1;
  if (pos < text.size() && (text[pos] == u'.' || text[pos] == u',')) {
    ++pos;
    std::size_t fractionDigits = 0;
    for (; pos < text.size() && isAsciiDigit(text[pos]); ++pos, ++fractionDigits) {
      const auto digit = static_cast<std::uint64_t>(text[pos] - u'0');
      // Zeros past the third decimal change nothing and are skipped, so "1.5000 s" reads as "1.5
      // s", while "1.5005 s" is refused.
      if (fractionDigits >= kDurationFractionDigits) {
        if (digit != 0) return std::nullopt;
        continue;
      }
      fraction = fraction * 10 + digit;
      denominator *= 10;
    }
    // A separator needs a digit after it: "1. s" is refused.
    if (fractionDigits == 0) return std::nullopt;
  }
  skipSpaces(text, pos);
  const std::size_t wordStart = pos;
  while (pos < text.size() && isAsciiLetter(text[pos])) ++pos;
  // Only letters are taken, so in "1h30m" the unit ends at the 3 and the next term starts there.
  const auto factor = factorOf(kDurationUnits, text.substr(wordStart, pos - wordStart));
  if (!factor) return std::nullopt;
  // The fraction must come to whole milliseconds: "1.5 s" gives 5 * 1000 / 10 = 500, but "1.5 ms"
  // leaves 5 of 10 and is refused.
  if ((fraction * *factor) % denominator != 0) return std::nullopt;
  return whole * *factor + fraction * *factor / denominator;
}

}  // namespace

std::optional<std::int64_t> parseDuration(std::u16string_view text) {
  const std::u16string lower = toLowerCopy(trimIf(text, isSpaceOrTab));
  const std::u16string_view rest = lower;
  if (rest.empty()) return std::nullopt;
  std::uint64_t total = 0;
  std::size_t pos = 0;
  // Each accepted term consumes at least one digit, so the loop ends. "1h 30m" adds 3,600,000 and
  // 1,800,000 ms. Units may repeat or come in any order.
  while (pos < rest.size()) {
    const auto term = durationTerm(rest, pos);
    if (!term) return std::nullopt;
    total += *term;
    if (total > kMaxDurationMs) return std::nullopt;
    skipSpaces(rest, pos);
  }
  return static_cast<std::int64_t>(total) * kTicksPerMillisecond;
}

std::optional<std::int64_t> parseRelativeRange(std::u16string_view text) {
  const std::u16string lower = toLowerCopy(trimIf(text, isSpaceOrTab));
  // A view into `lower`, which therefore has to stay alive to the end of the function.
  std::u16string_view rest = lower;
  if (rest.starts_with(u"last ")) {
    rest.remove_prefix(5);
  } else if (rest.starts_with(u'-')) {
    rest.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  rest = trimIf(rest, isSpaceOrTab);
  std::uint64_t count = 0;
  std::size_t pos = 0;
  // Digits count while the value is at most 999,999, so an eighth digit falls into the unit.
  for (; pos < rest.size() && isAsciiDigit(rest[pos]) && count <= kRelativeDigitsCeiling; ++pos) {
    count = count * 10 + static_cast<std::uint64_t>(rest[pos] - u'0');
  }
  // A zero count is refused here, whereas parseDuration accepts "0".
  if (pos == 0 || count == 0) return std::nullopt;
  const auto factor = factorOf(kRangeUnits, trimIf(rest.substr(pos), isSpaceOrTab));
  if (!factor) return std::nullopt;
  // `count` is at most 9,999,999 here, so even with days the product fits 64 bits before the limit
  // is tested.
  const std::uint64_t ticks = count * *factor;
  if (ticks > static_cast<std::uint64_t>(kMaxRelativeSpanTicks)) return std::nullopt;
  return static_cast<std::int64_t>(ticks);
}

std::u16string relativeSpanText(std::int64_t ticks) {
  std::int64_t count = ticks / kTicksPerSecond;
  std::u16string_view unit = u"second";
  // Zero divides by every unit, so without this test it would read "0 days" instead of "0
  // seconds".
  if (ticks > 0) {
    if (ticks % kTicksPerDay == 0) {
      count = ticks / kTicksPerDay;
      unit = u"day";
    } else if (ticks % kTicksPerHour == 0) {
      count = ticks / kTicksPerHour;
      unit = u"hour";
    } else if (ticks % kTicksPerMinute == 0) {
      count = ticks / kTicksPerMinute;
      unit = u"minute";
    }
  }
  // 5,400 seconds come out as "90 minutes", since they do not divide into whole hours. In the
  // fallback to seconds, a remainder below one second is dropped.
  return format(u"{} {}{}", count, unit, count == 1 ? u"" : u"s");
}

std::optional<FieldOp> parseFieldOperator(std::u16string_view text) {
  struct OperatorWord {
    std::u16string_view word;
    FieldOp op;
  };
  static constexpr OperatorWord kWords[] = {
      {u"eq", FieldOp::Equals},          {u"ne", FieldOp::NotEquals},
      {u"contains", FieldOp::Contains},  {u"starts-with", FieldOp::StartsWith},
      {u"ends-with", FieldOp::EndsWith}, {u"gt", FieldOp::Greater},
      {u"ge", FieldOp::GreaterOrEqual},  {u"lt", FieldOp::Less},
      {u"le", FieldOp::LessOrEqual},     {u"exists", FieldOp::Exists},
  };
  // Only case is evened out. Spaces are not trimmed, so " eq" finds no operator.
  const std::u16string lower = toLowerAscii(text);
  for (const auto& entry : kWords) {
    if (entry.word == lower) return entry.op;
  }
  return std::nullopt;
}

}  // namespace qv

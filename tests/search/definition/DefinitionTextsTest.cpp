/*
 * Covers the conversions between typed search texts and values: durations and relative ranges
 * become tick counts, spans become words again, and operator words become enum values. One second
 * is 10'000'000 ticks, so a tick is 100 ns. Text that does not parse gives an empty optional.
 */
#include "search/definition/DefinitionTexts.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

struct TicksCase {
  std::u16string_view text;
  std::optional<std::int64_t> ticks;
};

TEST(DefinitionTexts, Durations) {
  // A bare number counts as seconds, so 7 gives 70'000'000 ticks. The result must be a whole
  // number of milliseconds: 1.2500 s is 1250 ms and passes, while 0.0005 s is half a millisecond
  // and fails. The upper limit lies at 240 hours, inclusive.
  const TicksCase kCases[] = {
      {u"10 s", 100'000'000},
      {u"2 MIN", 1'200'000'000},
      {u"1,5 s", 15'000'000},
      {u"1.5 s", 15'000'000},
      {u"500ms", 5'000'000},
      {u"240 h", 8'640'000'000'000},
      {u"1h 30m", 54'000'000'000},
      {u"1h30m", 54'000'000'000},
      {u"\t 0 ", 0},
      {u"7", 70'000'000},
      {u"1.2500 s", 12'500'000},
      {u"241 h", std::nullopt},
      {u"0.0005 s", std::nullopt},
      {u"1.5 ms", std::nullopt},
      {u"1 day", std::nullopt},
      {u"", std::nullopt},
      {u"s", std::nullopt},
      {u"1. s", std::nullopt},
      {u"99999999999999999999 ms", std::nullopt},
      {u"1 s!", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(parseDuration(c.text), c.ticks) << toUtf8(c.text);
}

TEST(DefinitionTexts, RelativeRanges) {
  // Unlike a duration, a range needs its unit and must be above zero. The limit is 400 days, but
  // the digit count matters too: 12345678 s is only about 143 days and is still refused, while
  // seven digits pass.
  const TicksCase kCases[] = {
      {u"Last 2 Hours", 72'000'000'000},
      {u"-30s", 300'000'000},
      {u"last 400 days", 345'600'000'000'000},
      {u" last 15 minutes ", 9'000'000'000},
      {u"- 5 d", 4'320'000'000'000},
      {u"last 401 days", std::nullopt},
      {u"last 0 min", std::nullopt},
      {u"last 15", std::nullopt},
      {u"past 15 min", std::nullopt},
      {u"last 5 mins", std::nullopt},
      {u"last 5 ms", std::nullopt},
      {u"last 12345678 s", std::nullopt},
      {u"last 1234567 s", 12'345'670'000'000},
  };
  for (const auto& c : kCases) EXPECT_EQ(parseRelativeRange(c.text), c.ticks) << toUtf8(c.text);
}

TEST(DefinitionTexts, SpanTexts) {
  struct Case {
    std::int64_t ticks;
    std::u16string_view text;
  };
  // The largest unit that divides the span evenly is chosen, so 900'000'000 ticks read as 90
  // seconds rather than a rounded minute. Parts of a second are cut off: 1.5 s becomes 1 second.
  constexpr Case kCases[] = {
      {9'000'000'000, u"15 minutes"}, {36'000'000'000, u"1 hour"},
      {900'000'000, u"90 seconds"},   {0, u"0 seconds"},
      {864'000'000'000, u"1 day"},    {10'000'000, u"1 second"},
      {15'000'000, u"1 second"},      {-20'000'000, u"-2 seconds"},
      {1'728'000'000'000, u"2 days"},
  };
  for (const auto& c : kCases) EXPECT_EQ(relativeSpanText(c.ticks), c.text) << c.ticks;
}

TEST(DefinitionTexts, FieldOperatorWords) {
  EXPECT_EQ(parseFieldOperator(u"Starts-With"), FieldOp::StartsWith);
  EXPECT_EQ(parseFieldOperator(u"EQ"), FieldOp::Equals);
  EXPECT_EQ(parseFieldOperator(u"exists"), FieldOp::Exists);
  EXPECT_EQ(parseFieldOperator(u"le"), FieldOp::LessOrEqual);
  for (std::u16string_view word : {u"startswith", u"==", u"missing", u"", u"isNull"}) {
    EXPECT_FALSE(parseFieldOperator(word)) << toUtf8(word);
  }
}

}  // namespace
}  // namespace qv

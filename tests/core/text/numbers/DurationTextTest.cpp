/*
 * Checks how tick counts become readable durations and how a pair of ticks becomes the texts of a
 * time range. Expected values are built from the per-unit tick constants or from calendar parts,
 * and compared as whole strings. The two duration formats differ on purpose: one keeps zero parts
 * and fixed decimals, the other leaves out what is zero. A range can come as wall clock time, as
 * UTC or as both.
 */
#include "core/text/numbers/DurationText.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

TEST(DurationTextTest, FormatElapsed) {
  struct Case {
    std::int64_t ticks;
    bool plus;
    std::u16string_view text;
  };
  // One millisecond is 10'000 ticks, so 125'000 ticks are 12.5 ms. Seconds with a fraction show
  // three decimals, or seven when the rest is finer than a millisecond: one extra tick gives
  // 2.0000001 s. From a day on the seconds are dropped, and zero parts after the first stay, as in
  // "2 d 0 h 0 min".
  const Case cases[] = {
      {0, true, u"+0 ms"},
      {0, false, u"0 ms"},
      {125'000, false, u"12.5 ms"},
      {-125'000, true, u"-12.5 ms"},
      {1'000'000, false, u"100 ms"},  // trailing zeros of the integer part stay
      {1, false, u"0.0001 ms"},
      {5 * kTicksPerSecond, false, u"5 s"},
      {5 * kTicksPerSecond + 2'500'000, true, u"+5.250 s"},
      {90 * kTicksPerSecond + 2'500'000, false, u"1 min 30.250 s"},
      {2 * kTicksPerMinute, false, u"2 min 0 s"},
      {kTicksPerHour + 62 * kTicksPerSecond + 1, false, u"1 h 1 min 2.0000001 s"},
      {2 * kTicksPerDay + 3 * kTicksPerHour + 4 * kTicksPerMinute + 5 * kTicksPerSecond, false,
       u"2 d 3 h 4 min"},
      {-(2 * kTicksPerDay), false, u"-2 d 0 h 0 min"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatElapsed(c.ticks, c.plus), c.text) << toUtf8(c.text);
  // The smallest value has no positive counterpart in 64 bits, so the sign cannot be removed by
  // plain negation. Some text has to come back; which one is left open.
  EXPECT_FALSE(formatElapsed(INT64_MIN, false).empty());
}

TEST(DurationTextTest, FormatShortDuration) {
  struct Case {
    std::int64_t ticks;
    std::u16string_view text;
  };
  // Below a minute a fraction belongs to the seconds (1.5 s); from a minute on it becomes a part
  // of its own (1 min 1 s 500 ms). Zero parts are left out, and a minus sign stands once, in front
  // of the first part.
  const Case cases[] = {
      {0, u"0 s"},
      {-5'000, u"0 s"},  // minus 0.5 ms truncates to nothing and is never signed
      {-2'500'000, u"-250 ms"},
      {15'000'000, u"1.5 s"},
      {10'500'000, u"1.05 s"},
      {2 * kTicksPerSecond, u"2 s"},
      {60 * kTicksPerSecond, u"1 min"},
      {61 * kTicksPerSecond + 5'000'000, u"1 min 1 s 500 ms"},
      {3'661 * kTicksPerSecond + 5'000'000, u"1 h 1 min 1 s 500 ms"},
      {kTicksPerHour, u"1 h"},
      {-kTicksPerHour - kTicksPerSecond, u"-1 h 1 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatShortDuration(c.ticks), c.text) << toUtf8(c.text);
}

TEST(DurationTextTest, DurationPartsJoinWithOneBlankAndSkipEmptyCounts) {
  std::u16string text;
  // Zero and negative counts add nothing, not even a blank, so "2 h" starts the text without one
  // before it.
  appendDurationPart(text, 0, u"d");
  appendDurationPart(text, 2, u"h");
  appendDurationPart(text, -3, u"x");
  appendDurationPart(text, 5, u"min");
  EXPECT_EQ(text, u"2 h 5 min");
}

TEST(DurationTextTest, TimeRangeAcrossMidnightAndYears) {
  const std::int64_t mayFirst = ticksFromParts(2024, 5, 1, 23, 59, 0, 0).value();
  // The first range is wall clock time and gets no zone. The days differ but the year does not, so
  // the short texts carry month and day only.
  auto texts = formatTimeRange({TickRange{mayFirst, mayFirst + 2 * kTicksPerMinute}, std::nullopt});
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->startText, u"2024-05-01 23:59:00.000");
  EXPECT_EQ(texts->endText, u"2024-05-02 00:01:00.000");
  EXPECT_EQ(texts->durationText, u"2 min 0 s");
  EXPECT_EQ(texts->rangeText, u"05-01 23:59:00 \u2192 05-02 00:01:00");
  EXPECT_EQ(texts->compactRangeText, u"05-01 23:59 \u2192 05-02 00:01");

  const std::int64_t newYearsEve = ticksFromParts(2023, 12, 31, 23, 0, 0, 0).value();
  // Now the year differs and is shown at both ends, while the UTC mark appears once, after the
  // end.
  texts = formatTimeRange({std::nullopt, TickRange{newYearsEve, newYearsEve + 2 * kTicksPerHour}});
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->rangeText, u"2023-12-31 23:00:00 \u2192 2024-01-01 01:00:00 UTC");
  EXPECT_EQ(texts->compactRangeText, u"2023-12-31 23:00 \u2192 2024-01-01 01:00 UTC");
}

TEST(DurationTextTest, TimeRangeWithinOneDayPrefersWallClock) {
  const std::int64_t morning = ticksFromParts(2024, 5, 1, 8, 0, 0, 0).value();
  // The 250 ms at the end make both ends of the range text show milliseconds; with whole seconds
  // at both ends they are left out, as in the test above.
  const std::int64_t later = morning + kTicksPerHour + 2'500'000;
  // With both ranges given the wall clock one wins; the tiny UTC range would print quite different
  // times.
  const auto texts = formatTimeRange({TickRange{morning, later}, TickRange{0, 1}});
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->rangeText, u"08:00:00.000 \u2192 09:00:00.250");
  EXPECT_EQ(texts->compactRangeText, u"08:00 \u2192 09:00");

  const auto utc = formatTimeRange({std::nullopt, TickRange{morning, later}});
  EXPECT_EQ(utc->startText, u"2024-05-01 08:00:00.000 UTC");
  EXPECT_EQ(utc->rangeText, u"08:00:00.000 \u2192 09:00:00.250 UTC");
  EXPECT_FALSE(formatTimeRange({}));
}

}  // namespace
}  // namespace qv

// The ticks of a chart's time axis: the step chosen for the range and width, and where ticks fall.

#include "metrics/units/TimeAxisTicks.h"

#include <gtest/gtest.h>

#include "core/time/TimeValue.h"

namespace qv {
namespace {

constexpr std::int64_t kSecond = kTicksPerSecond;
// 2026-03-29 00:00:00 UTC (a night on which Europe's clocks change), in 100-ns ticks since 1601.
constexpr std::int64_t kMidnight = kTicksTo1970 + 1774742400LL * kSecond;

TEST(TimeAxisTicksTest, TheStepIsTheFirstWideEnoughAndTicksAreItsMultiples) {
  struct Case {
    std::int64_t from;
    std::int64_t to;
    double width;
    double spacing;
    std::int64_t step;  // seconds
    std::int64_t first;
    std::size_t count;
  };
  const Case cases[] = {
      // Ten seconds on 800 pixels: every second.
      {kMidnight + 3, kMidnight + 10 * kSecond, 800, 60, 1, kMidnight + kSecond, 10},
      // Five minutes on 780 pixels with 78 between ticks: 30 s.
      {kMidnight - 100 * kSecond, kMidnight + 200 * kSecond, 780, 78, 30, kMidnight - 90 * kSecond, 10},
      // One hour across midnight on 100 pixels with 60 between: the longest step, on the hour.
      {kMidnight - 1800 * kSecond, kMidnight + 1800 * kSecond, 100, 60, 3600, kMidnight, 1},
      // A day on 100 pixels still steps by an hour (none is long enough), inclusive of the end.
      {kMidnight, kMidnight + 86400 * kSecond, 100, 60, 3600, kMidnight, 25},
      // Ninety minutes across midnight on 600 pixels with 70 between: 15 minutes.
      {kMidnight - 2700 * kSecond, kMidnight + 2700 * kSecond, 600, 70, 900, kMidnight - 2700 * kSecond, 7},
  };
  for (const Case& c : cases) {
    const std::vector<std::int64_t> ticks = timeAxisTicks(c.from, c.to, c.width, c.spacing);
    SCOPED_TRACE(c.step);
    ASSERT_EQ(ticks.size(), c.count);
    EXPECT_EQ(ticks.front(), c.first);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_EQ(ticks[i] % (c.step * kSecond), 0);
      EXPECT_GE(ticks[i], c.from);
      EXPECT_LE(ticks[i], c.to);
      if (i > 0) {
        EXPECT_EQ(ticks[i] - ticks[i - 1], c.step * kSecond);
      }
    }
  }
}

TEST(TimeAxisTicksTest, AnEmptyRangeOrNoWidthGivesNoTicks) {
  EXPECT_TRUE(timeAxisTicks(kMidnight, kMidnight, 100, 60).empty());
  EXPECT_TRUE(timeAxisTicks(kMidnight + kSecond, kMidnight, 100, 60).empty());
  EXPECT_TRUE(timeAxisTicks(kMidnight, kMidnight + kSecond, 0, 60).empty());
  EXPECT_TRUE(timeAxisTicks(kMidnight, kMidnight + kSecond, -5, 60).empty());
  // A range that holds no multiple of the step.
  EXPECT_TRUE(timeAxisTicks(kMidnight + 1, kMidnight + 2, 100, 60).empty());
}

}  // namespace
}  // namespace qv

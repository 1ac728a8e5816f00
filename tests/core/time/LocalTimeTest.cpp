/*
 * Checks the conversion of UTC ticks to local time in a fixed zone, the answer for ticks that
 * cannot be converted, and the readings of the real clock. The zone is set by an object that lives
 * for the length of the first test.
 */
#include "core/time/LocalTime.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "core/time/TimeValue.h"
#include "support/files/ScopedTimeZone.h"

namespace qv {
namespace {

TEST(LocalTimeTest, FollowsTheZonesDaylightSavingRules) {
  test::ScopedTimeZone zone("Europe/Berlin");
  // The 1,234 ticks are less than a millisecond (10,000 ticks): the timestamp text drops them,
  // while fileTimeToLocal must carry them through.
  const std::int64_t winter = ticksFromParts(2024, 1, 15, 12, 0, 0, 250).value() + 1'234;
  const std::int64_t summer = ticksFromParts(2024, 7, 15, 12, 0, 0, 0).value();
  EXPECT_EQ(formatLocalTimestamp(winter), u"2024-01-15 13:00:00.250");
  EXPECT_EQ(formatLocalTime(summer, false, false), u"14:00:00");
  EXPECT_EQ(formatLocalTime(summer, true, false), u"2024-07-15 14:00:00");
  EXPECT_EQ(fileTimeToLocal(winter), winter + kTicksPerHour);  // the part below a millisecond is kept
  EXPECT_EQ(fileTimeToLocal(summer), summer + 2 * kTicksPerHour);
}

TEST(LocalTimeTest, NegativeTicksCannotBeConverted) {
  EXPECT_EQ(formatLocalTime(-1, true, true), u"?");
  EXPECT_EQ(formatLocalTimestamp(-1), u"?");
  EXPECT_FALSE(fileTimeToLocal(-1));
}

// The clock is real, so the test checks broad bounds and no exact value.
TEST(LocalTimeTest, TodayIsAPlausibleDate) {
  const CalendarDate today = localDateToday();
  EXPECT_GE(today.year, 2024);
  EXPECT_GE(today.month, 1);
  EXPECT_LE(today.month, 12);
  EXPECT_GE(preciseNow(), ticksFromParts(2024, 1, 1, 0, 0, 0, 0).value());
}

}  // namespace
}  // namespace qv

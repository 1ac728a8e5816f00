/*
 * Fixes the short texts shown for days, windows, schedules and intervals, including windows that
 * run past midnight.
 */
#include "alerts/activation/ScheduleText.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"

namespace qv {
namespace {

TEST(ScheduleTextTest, DaysWindowsAndSchedules) {
  // Monday is the lowest bit: 0x65 is 0x01 + 0x04 + 0x20 + 0x40, so Mon, Wed, Sat and Sun. Two
  // neighbouring days are listed, not written as a range.
  const std::pair<std::uint8_t, std::u16string_view> days[] = {
      {0x7f, u"every day"}, {0x1f, u"Mon-Fri"}, {0x65, u"Mon, Wed, Sat, Sun"},
      {0x03, u"Mon, Tue"},  {0x00, u"no day"},  {0x50, u"Fri, Sun"}};
  for (const auto& [bits, text] : days) EXPECT_EQ(weekdaysText(bits), text) << toUtf8(text);
  EXPECT_EQ(windowText({0x10, 22 * 60, 6 * 60}), u"Fri 22:00-06:00 (next day)");
  // Equal start and end mean a full day, not an empty window.
  EXPECT_EQ(windowText({0x20, 0, 0}), u"Sat 00:00-00:00 (24 hours)");
  Schedule schedule;
  EXPECT_EQ(scheduleText(schedule), u"no window");
  schedule.timeZone = u"Central European Standard Time";
  schedule.windows = {{0x1f, 7 * 60, 18 * 60}};
  schedule.absolute = {{*parseIsoUtc(std::string_view("2026-11-15T20:00:00.000Z")),
                        *parseIsoUtc(std::string_view("2026-11-16T02:00:00.000Z"))}};
  EXPECT_EQ(
      scheduleText(schedule),
      u"Mon-Fri 07:00-18:00 - Central European Standard Time; 2026-11-15T20:00:00Z to 2026-11-16T02:00:00Z");
  EXPECT_EQ(intervalText(999), u"999 ms");
  EXPECT_EQ(intervalText(5'000), u"5 s");
}

}  // namespace
}  // namespace qv

/*
 * Evaluates schedules at chosen instants against time zone rules fixed in the test, so the outcome
 * does not depend on the zones installed on the machine. Recurring windows are given in local time
 * and have to be converted through the rules, while one-off windows are already in UTC. That
 * difference explains the results at clock changes and with an unknown zone.
 */
#include "alerts/activation/ScheduleEvaluation.h"

#include <gtest/gtest.h>

#include "core/time/TimeText.h"

namespace qv {
namespace {

// The text must be a valid UTC time, as the result is used without a check.
std::int64_t utc(const char* text) {
  return *parseIsoUtc(std::string_view(text));
}

// One hour in ticks of 100 ns: 3,600 s times 10,000,000.
constexpr std::int64_t kHour = 36'000'000'000;

// "UTC" keeps UTC; "Central" is one hour ahead, two in summer 2026 (from 29 March 01:00 UTC to
// 25 October 01:00 UTC); every other zone is unknown.
class FixedRules : public TimeZoneRules {
 public:
  std::optional<std::int64_t> toZoneTime(std::u16string_view zone, std::int64_t ticks) const override {
    if (ticks <= 0) return std::nullopt;
    if (zone == u"UTC") return ticks;
    if (zone != u"Central") return std::nullopt;
    // The start belongs to summer time and the end does not, so each instant has exactly one
    // offset.
    const bool summer = ticks >= utc("2026-03-29T01:00:00.000Z") && ticks < utc("2026-10-25T01:00:00.000Z");
    return ticks + (summer ? 2 : 1) * kHour;
  }
};

// Monday is bit 0, which puts Friday at bit 4 and Sunday at bit 6.
constexpr std::uint8_t kFriday = 1 << 4;
constexpr std::uint8_t kSunday = 1 << 6;

Schedule scheduleOf(std::u16string zone, std::vector<ScheduleWindow> windows,
                    std::vector<OneOffWindow> absolute = {}) {
  Schedule schedule;
  schedule.timeZone = std::move(zone);
  schedule.windows = std::move(windows);
  schedule.absolute = std::move(absolute);
  return schedule;
}

TEST(ScheduleEvaluationTest, OvernightWindowsAndMergedSpans) {
  const FixedRules rules;
  const Schedule overnight = scheduleOf(u"UTC", {{kFriday, 22 * 60, 6 * 60}});
  // The day of a window is the day it starts. At 03:00 on Saturday the window of Friday 22:00 is
  // still open, so the evaluation must also look at the day before.
  const auto inside = evaluateSchedule(overnight, utc("2026-11-14T03:00:00.000Z"), rules);
  EXPECT_TRUE(inside.active);
  EXPECT_EQ(inside.since, utc("2026-11-13T22:00:00.000Z"));
  EXPECT_EQ(inside.until, utc("2026-11-14T06:00:00.000Z"));
  const auto before = evaluateSchedule(overnight, utc("2026-11-13T12:00:00.000Z"), rules);
  EXPECT_FALSE(before.active);
  EXPECT_EQ(before.nextStart, utc("2026-11-13T22:00:00.000Z"));

  // The first end makes the windows overlap (07:00-12:00 and 10:00-14:00), the second makes them
  // just touch at 10:00. Both must give one span from 07:00 to 14:00, or the schedule would seem
  // to end in the middle.
  for (const std::uint16_t firstEnd : {std::uint16_t{12 * 60}, std::uint16_t{10 * 60}}) {
    const auto merged =
        evaluateSchedule(scheduleOf(u"UTC", {{kFriday, 7 * 60, firstEnd}, {kFriday, 10 * 60, 14 * 60}}),
                         utc("2026-11-13T08:00:00.000Z"), rules);
    EXPECT_EQ(merged.since, utc("2026-11-13T07:00:00.000Z"));
    EXPECT_EQ(merged.until, utc("2026-11-13T14:00:00.000Z"));
  }
  EXPECT_EQ(evaluateSchedule(Schedule{}, 1, rules), ScheduleState{});
}

TEST(ScheduleEvaluationTest, DaylightSavingChanges) {
  const FixedRules rules;
  // Local 02:30 is skipped in spring: the window opens when the clocks move on, at 01:00 UTC.
  const Schedule spring = scheduleOf(u"Central", {{kSunday, 2 * 60 + 30, 4 * 60}});
  EXPECT_EQ(evaluateSchedule(spring, utc("2026-03-28T12:00:00.000Z"), rules).nextStart,
            utc("2026-03-29T01:00:00.000Z"));
  // Neither offset yields 02:30 on this day: 00:30 UTC is 01:30 local, and 01:30 UTC is already
  // 03:30. In autumn both fit, 00:30 UTC with two hours and 01:30 UTC with one, and the earlier is
  // taken.
  EXPECT_EQ(localToUtc(rules, u"Central", utc("2026-03-29T02:30:00.000Z")), utc("2026-03-29T01:00:00.000Z"));
  // Local 02:30 happens twice in autumn: the first, still in summer time, counts.
  EXPECT_EQ(evaluateSchedule(spring, utc("2026-10-24T12:00:00.000Z"), rules).nextStart,
            utc("2026-10-25T00:30:00.000Z"));
  // Far from a change, a winter window keeps the winter offset.
  EXPECT_EQ(evaluateSchedule(spring, utc("2026-11-14T12:00:00.000Z"), rules).nextStart,
            utc("2026-11-15T01:30:00.000Z"));
}

TEST(ScheduleEvaluationTest, AnUnknownZoneStillHonoursOneOffWindows) {
  const FixedRules rules;
  const std::int64_t now = utc("2026-11-13T12:00:00.000Z");
  // The window covers each day in full, so with a known zone the schedule would be active; the
  // zone alone keeps it closed.
  const auto recurringOnly = evaluateSchedule(scheduleOf(u"Mars Standard Time", {{0x7f, 0, 0}}), now, rules);
  EXPECT_FALSE(recurringOnly.active);
  EXPECT_TRUE(recurringOnly.zoneMissing);
  const auto withOneOff = evaluateSchedule(
      scheduleOf(u"Mars Standard Time", {{0x7f, 0, 0}}, {{now - kHour, now + kHour}}), now, rules);
  EXPECT_TRUE(withOneOff.active);
  // The flag stays set while a one-off window is open, because the recurring windows are still not
  // evaluated.
  EXPECT_TRUE(withOneOff.zoneMissing);
  EXPECT_EQ(withOneOff.until, now + kHour);
  EXPECT_FALSE(localToUtc(rules, u"Mars Standard Time", now));
}

}  // namespace
}  // namespace qv

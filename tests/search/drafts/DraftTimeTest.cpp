/*
 * Feeds typed date and time text to parseDraftTime and compares the ticks, the empty flag and the
 * message it gives back. A text with a date stands on its own, while a bare time of day is added
 * to the day the caller passes in, so a fixed kDraftToday keeps those results independent of the
 * clock. The last test is the one that reads the real clock.
 */
#include "search/drafts/DraftTime.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

const std::int64_t kDraftToday = *ticksFromParts(2030, 1, 2, 0, 0, 0, 0);

std::int64_t draftLocal(int year, int month, int day, int hour, int minute, int second = 0) {
  return *ticksFromParts(year, month, day, hour, minute, second, 0);
}

TEST(DraftTime, ReadsDatesTimesAndTimesOfDay) {
  // Out-of-range parts are refused, not rolled over: 2026-02-30 does not become 2 March, nor 24:00
  // the next midnight.
  const struct {
    std::u16string_view text;
    std::optional<std::int64_t> ticks;
  } kCases[] = {
      {u"2026-10-06", draftLocal(2026, 10, 6, 0, 0)},
      {u"2026-10-06 10:00", draftLocal(2026, 10, 6, 10, 0)},
      {u"2026-10-06T10:00", draftLocal(2026, 10, 6, 10, 0)},
      {u"2026-10-06 10:00:30", draftLocal(2026, 10, 6, 10, 0, 30)},
      {u"10:00", kDraftToday + 10 * kTicksPerHour},
      {u" 10:00 ", kDraftToday + 10 * kTicksPerHour},
      {u"\t9:05", kDraftToday + 9 * kTicksPerHour + 5 * kTicksPerMinute},
      {u"2024-02-29", draftLocal(2024, 2, 29, 0, 0)},
      {u"tomorrow", std::nullopt},
      {u"2026-02-30", std::nullopt},
      {u"2026-13-01 10:00", std::nullopt},
      {u"1600-12-31", std::nullopt},
      {u"2026-10-06 24:00", std::nullopt},
      {u"10:60", std::nullopt},
      {u"2026-10-06 10:00 x", std::nullopt},
      {u"10:00\u00e9", std::nullopt},
  };
  for (const auto& c : kCases) {
    const DraftTimeReading reading = parseDraftTime(c.text, kDraftToday);
    EXPECT_EQ(reading.ticks, c.ticks) << toUtf8(c.text);
    EXPECT_FALSE(reading.empty) << toUtf8(c.text);
    EXPECT_EQ(reading.message, c.ticks ? u"" : kNotDraftTimeMessage) << toUtf8(c.text);
  }
}

TEST(DraftTime, UtcTimesBecomeLocalAndBlankTextsAreNoBound) {
  const std::int64_t utc = draftLocal(2026, 10, 6, 10, 0);
  // The trailing Z marks UTC, so the expected value is the same clock reading put through
  // fileTimeToLocal, which holds in whatever time zone the test runs.
  EXPECT_EQ(parseDraftTime(u"2026-10-06T10:00:00Z", kDraftToday).ticks, fileTimeToLocal(utc));

  for (const std::u16string_view blank : {u"", u" \t "}) {
    const DraftTimeReading reading = parseDraftTime(blank, kDraftToday);
    EXPECT_TRUE(reading.empty);
    EXPECT_FALSE(reading.ticks);
    EXPECT_TRUE(reading.message.empty());
  }
}

TEST(DraftTime, TodayIsALocalMidnight) {
  const std::int64_t today = localToday();
  EXPECT_EQ(today % kTicksPerDay, 0);
  // Read after localToday, so a midnight between the two calls cannot make today later than now.
  const std::int64_t now = preciseNow();
  const std::int64_t localNow = fileTimeToLocal(now).value_or(now);
  EXPECT_LE(today, localNow);
  EXPECT_GT(today + kTicksPerDay, localNow - kTicksPerMinute);  // a midnight passing while the test runs
}

}  // namespace
}  // namespace qv

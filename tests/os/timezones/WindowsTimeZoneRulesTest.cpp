/*
 * Checks conversion between UTC ticks and wall time for zones named by Windows ids, in both
 * directions, along with errors, the host's own zone, use from several threads and the zone list.
 * Expected values are written as calendar parts and turned into ticks, or compared as formatted
 * text. The static functions return a result with an error kind, while the interface method
 * toZoneTime just gives no value on failure.
 */
#include "os/timezones/WindowsTimeZoneRules.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"

namespace qv::os {
namespace {

constexpr std::u16string_view kBerlin = u"W. Europe Standard Time";
constexpr std::u16string_view kSydney = u"AUS Eastern Standard Time";

// Turns calendar parts into ticks without applying a zone, so the tests also use it to write
// expected wall times.
std::int64_t utc(int y, int mo, int d, int h, int mi = 0) {
  return ticksFromParts(y, mo, d, h, mi, 0, 0).value();
}

// A failed conversion becomes "none", which no formatted time equals, so it shows up as a readable
// text mismatch.
std::u16string wallText(std::u16string_view zone, std::int64_t ticks) {
  const auto wall = WindowsTimeZoneRules().toZoneTime(zone, ticks);
  return wall ? formatRecordTime({TimeKind::local, *wall}) : u"none";
}

// Each transition is checked one second before and at the instant of the change, in past and future
// years; 1995 still ended summer time in September, Sydney changed its rules in 2008.
TEST(WindowsTimeZoneRulesTest, ConvertsAcrossDaylightSavingChanges) {
  struct Case {
    std::u16string_view zone;
    std::int64_t changeUtc;
    std::u16string_view before;
    std::u16string_view after;
  };
  // For Berlin on 2024-03-31 the change is at 01:00 UTC: one second earlier, 00:59:59 plus 1 hour
  // is 01:59:59, and at the change 01:00 plus 2 hours is 03:00. In autumn the clock goes back, so
  // the later instant has the earlier wall time.
  const Case cases[] = {
      {kBerlin, utc(1995, 3, 26, 1), u"1995-03-26 01:59:59.000", u"1995-03-26 03:00:00.000"},
      {kBerlin, utc(1995, 9, 24, 1), u"1995-09-24 02:59:59.000", u"1995-09-24 02:00:00.000"},
      {kBerlin, utc(2021, 3, 28, 1), u"2021-03-28 01:59:59.000", u"2021-03-28 03:00:00.000"},
      {kBerlin, utc(2021, 10, 31, 1), u"2021-10-31 02:59:59.000", u"2021-10-31 02:00:00.000"},
      {kBerlin, utc(2024, 3, 31, 1), u"2024-03-31 01:59:59.000", u"2024-03-31 03:00:00.000"},
      {kBerlin, utc(2024, 10, 27, 1), u"2024-10-27 02:59:59.000", u"2024-10-27 02:00:00.000"},
      {kBerlin, utc(2035, 3, 25, 1), u"2035-03-25 01:59:59.000", u"2035-03-25 03:00:00.000"},
      {kBerlin, utc(2035, 10, 28, 1), u"2035-10-28 02:59:59.000", u"2035-10-28 02:00:00.000"},
      {kSydney, utc(2007, 3, 24, 16), u"2007-03-25 02:59:59.000", u"2007-03-25 02:00:00.000"},
      {kSydney, utc(2024, 4, 6, 16), u"2024-04-07 02:59:59.000", u"2024-04-07 02:00:00.000"},
      {kSydney, utc(2024, 10, 5, 16), u"2024-10-06 01:59:59.000", u"2024-10-06 03:00:00.000"},
      {kSydney, utc(2040, 10, 6, 16), u"2040-10-07 01:59:59.000", u"2040-10-07 03:00:00.000"},
  };
  for (const auto& c : cases) {
    const std::string label = toUtf8(c.zone) + " " + toUtf8(formatIsoUtcMillis(c.changeUtc));
    EXPECT_EQ(wallText(c.zone, c.changeUtc - kTicksPerSecond), c.before) << label;
    EXPECT_EQ(wallText(c.zone, c.changeUtc), c.after) << label;
  }
}

TEST(WindowsTimeZoneRulesTest, NewYearAndSubMillisecondTicks) {
  // Late on 31 December UTC is already the next year east of UTC.
  EXPECT_EQ(wallText(u"Tokyo Standard Time", utc(2023, 12, 31, 23, 30)), u"2024-01-01 08:30:00.000");
  // The extra ticks are 123.4567 ms. The result is compared as ticks because the text form stops
  // at milliseconds and would hide a lost remainder.
  const std::int64_t t = utc(2024, 7, 1, 12) + 1'234'567;
  EXPECT_EQ(WindowsTimeZoneRules().toZoneTime(kBerlin, t), t + 2 * kTicksPerHour);
}

TEST(WindowsTimeZoneRulesTest, WallTimesConvertBackToUtc) {
  struct Case {
    std::u16string_view zone;
    std::int64_t wall;
    std::int64_t utc;
  };
  // In the skipped hour 02:30 never appears on a clock; the winter offset of 1 hour gives 01:30
  // UTC. In the repeated hour 02:30 happens at 00:30 and at 01:30 UTC, and the first one is
  // chosen.
  const Case cases[] = {
      {kBerlin, utc(2024, 1, 15, 12), utc(2024, 1, 15, 11)},
      {kBerlin, utc(2024, 7, 15, 12), utc(2024, 7, 15, 10)},
      {kBerlin, utc(1995, 9, 30, 12), utc(1995, 9, 30, 11)},        // already winter time in 1995
      {kBerlin, utc(2024, 3, 31, 2, 30), utc(2024, 3, 31, 1, 30)},  // skipped hour: offset before the change
      {kBerlin, utc(2024, 10, 27, 2, 30), utc(2024, 10, 27, 0, 30)},  // repeated hour: first occurrence
      {kSydney, utc(2024, 1, 15, 12), utc(2024, 1, 15, 1)},
      {kSydney, utc(2024, 7, 15, 12), utc(2024, 7, 15, 2)},
  };
  for (const auto& c : cases) {
    const auto back = WindowsTimeZoneRules::zoneTimeToUtc(c.zone, c.wall);
    ASSERT_TRUE(back) << toUtf8(c.zone);
    EXPECT_EQ(*back, c.utc) << toUtf8(c.zone) << " " << toUtf8(formatIsoUtcMillis(c.wall));
  }
  // Away from the changes, there and back again is exact.
  for (std::int64_t t = utc(2019, 1, 1, 0); t < utc(2031, 1, 1, 0); t += 7 * kTicksPerDay + 12'345) {
    // The loop starts at 00:00 UTC, and its odd step adds about 1.2 ms a week, less than a second
    // over the twelve years. Sydney's wall time therefore stays at about 10:00 or 11:00, well away
    // from the changes at 02:00 and 03:00, where the way back could be ambiguous.
    const auto wall = WindowsTimeZoneRules::utcToZoneTime(kSydney, t);
    ASSERT_TRUE(wall);
    EXPECT_EQ(WindowsTimeZoneRules::zoneTimeToUtc(kSydney, *wall).value(), t);
  }
}

TEST(WindowsTimeZoneRulesTest, UnknownOrMalformedZonesAreClearErrors) {
  struct Case {
    // An owning string, since one zone below is built at run time and a view of that temporary
    // would dangle.
    std::u16string zone;
    ErrorKind kind;
  };
  // A well-formed but unknown id is NotFound. An empty id, one with a backslash or one of 128
  // characters is InvalidArgument.
  const Case cases[] = {
      {u"Mars Standard Time", ErrorKind::NotFound},
      {u"Europe/Berlin", ErrorKind::NotFound},            // schedules name Windows zones
      {u"w. europe standard time", ErrorKind::NotFound},  // ids are exact, case included
      {u"", ErrorKind::InvalidArgument},
      {u"W. Europe\\Standard Time", ErrorKind::InvalidArgument},
      {std::u16string(128, u'x'), ErrorKind::InvalidArgument},
  };
  for (const auto& c : cases) {
    for (int attempt = 0; attempt < 2; ++attempt) {  // the second answer comes from the cache
      const auto wall = WindowsTimeZoneRules::utcToZoneTime(c.zone, utc(2024, 1, 1, 0));
      ASSERT_FALSE(wall) << toUtf8(c.zone);
      EXPECT_EQ(wall.error().kind, c.kind) << toUtf8(c.zone);
      EXPECT_NE(std::string(wall.error().context).find("zone"), std::string::npos);
      EXPECT_FALSE(WindowsTimeZoneRules().toZoneTime(c.zone, utc(2024, 1, 1, 0)));
    }
  }
  // The zone is valid here, so the error comes from the time: tick counts of 0 and below are
  // refused.
  EXPECT_EQ(WindowsTimeZoneRules::utcToZoneTime(kBerlin, 0).error().kind, ErrorKind::InvalidArgument);
  EXPECT_FALSE(WindowsTimeZoneRules().toZoneTime(kBerlin, -5));
}

TEST(WindowsTimeZoneRulesTest, LocalFollowsTheHostZone) {
  const char* old = getenv("TZ");
  // Copied before setenv, which may invalidate the text that getenv pointed to. Afterwards the old
  // pointer is just tested for null, to tell an unset variable from an empty one.
  const std::string saved = old ? old : "";
  setenv("TZ", "Australia/Sydney", 1);
  tzset();
  // Converted while TZ is changed. The environment belongs to the whole process, so it is put
  // back, with another tzset, before the result is checked.
  const auto wall = WindowsTimeZoneRules().toZoneTime(u"local", utc(2024, 1, 15, 1));
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(wall, utc(2024, 1, 15, 12));
  // The word for the host's zone must match exactly, case included.
  EXPECT_FALSE(WindowsTimeZoneRules().toZoneTime(u"Local", utc(2024, 1, 15, 1)));
}

TEST(WindowsTimeZoneRulesTest, SharedRulesConvertOnManyThreads) {
  const std::shared_ptr<const TimeZoneRules> rules = std::make_shared<WindowsTimeZoneRules>();
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&rules, &wrong] {
      for (int k = 0; k < 500; ++k) {
        // A missing result compares unequal to a tick count, so failed conversions are counted as
        // wrong too. The counter is atomic because all four threads may raise it.
        if (rules->toZoneTime(kBerlin, utc(2024, 7, 1, 0)) != utc(2024, 7, 1, 2)) ++wrong;
        if (rules->toZoneTime(kSydney, utc(2024, 7, 1, 0)) != utc(2024, 7, 1, 10)) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(WindowsTimeZoneRulesTest, ListsWindowsZonesByOffset) {
  const auto zones = listTimeZones();
  ASSERT_GT(zones.size(), 100u);
  const auto berlin = std::find_if(zones.begin(), zones.end(), [](const auto& z) { return z.id == kBerlin; });
  ASSERT_NE(berlin, zones.end());
  // The offset shown is the standard one, so the expected text does not change when the test runs
  // in summer.
  EXPECT_EQ(berlin->display, u"(UTC+01:00) Europe/Berlin");
  EXPECT_EQ(zones.front().display.substr(0, 11), u"(UTC-12:00)");
  for (const auto& zone : zones) {
    // Every id offered in the list must also be accepted by the conversion.
    EXPECT_TRUE(WindowsTimeZoneRules().toZoneTime(zone.id, utc(2024, 1, 1, 0))) << toUtf8(zone.id);
  }
}

}  // namespace
}  // namespace qv::os

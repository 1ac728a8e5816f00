/*
 * Checks the calendar arithmetic under the time scale and the texts made from it. Times are ticks
 * of 100 ns counted from 1601-01-01, and a RecordTime adds a kind that decides whether a date, a
 * UTC mark or nothing is printed. The formatters differ in how they treat fractions, negative
 * ticks and hours past 24, so similar inputs are given to several of them. The last tests read ISO
 * text back and close the circle with formatIsoUtc.
 */
#include "core/time/TimeText.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// 2024-03-01 08:00:00 UTC.
constexpr std::int64_t kMarchFirst = 133'537'536'000'000'000;

// value() throws when the parts are refused, so a mistyped date in a test fails at once and does
// not yield a wrong expectation.
std::int64_t at(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return ticksFromParts(y, mo, d, h, mi, s, ms).value();
}

TEST(TimeValueTest, CalendarRoundTripsAcrossErasAndBefore1970) {
  // Days count from 1970-01-01. The list holds 0000-03-01 (-719,468), a step of one whole 400-year
  // cycle back (-146,097), the leap days 2000-02-29 (11,016) and 2024-02-29 (19,782), and
  // 9999-12-31 (2,932,896).
  for (std::int64_t days :
       std::initializer_list<std::int64_t>{-719'468, -146'097, -1, 0, 59, 11'016, 19'782, 2'932'896}) {
    const CivilDate date = civilFromDays(days);
    EXPECT_EQ(daysFromCivil(date.year, date.month, date.day), days) << days;
  }
  EXPECT_EQ(civilFromDays(-1), (CivilDate{1969, 12, 31}));
  EXPECT_EQ(civilFromDays(19'782), (CivilDate{2024, 2, 29}));
  EXPECT_EQ(at(2024, 3, 1, 8, 0, 0), kMarchFirst);
  EXPECT_EQ(timeKindFromName(timeKindName(TimeKind::timeOfDay)), TimeKind::timeOfDay);
  EXPECT_FALSE(timeKindFromName(u"Instant"));
}

// File times and clocks come as POSIX seconds and nanoseconds; the rest below a tick is dropped.
TEST(TimeValueTest, UnixTimesBecomeTicksSince1601) {
  EXPECT_EQ(ticksFromUnixTime(0, 0), kTicksTo1970);
  // 999 ns hold nine whole ticks of 100 ns; the remaining 99 ns are dropped.
  EXPECT_EQ(ticksFromUnixTime(1, 999), kTicksTo1970 + kTicksPerSecond + 9);
  // The nanoseconds count forward even from a negative second: -1 s plus 0.5 s is half a second
  // before 1970.
  EXPECT_EQ(ticksFromUnixTime(-1, 500'000'000), kTicksTo1970 - kTicksPerSecond / 2);
  EXPECT_EQ(formatIsoUtcMillis(ticksFromUnixTime(1'714'557'600, 250'000'000)), u"2024-05-01T10:00:00.250Z");
}

TEST(TimeTextTest, RecordTimesPrintByKind) {
  struct Case {
    RecordTime time;
    std::u16string_view text;
  };
  // A time of day is not wrapped at 24 hours here, so 25 hours print as 25:00. One tick before
  // 1970 must print as .999 of the previous second: the fraction is cut, not rounded up into the
  // new year. Kind none gives an empty text whatever the ticks are.
  const Case cases[] = {
      {{TimeKind::local, kMarchFirst}, u"2024-03-01 08:00:00.000"},
      {{TimeKind::instant, kMarchFirst}, u"2024-03-01 08:00:00.000 UTC"},
      {{TimeKind::timeOfDay, 25 * kTicksPerHour}, u"25:00:00.000"},
      {{TimeKind::local, kTicksTo1970 - 1}, u"1969-12-31 23:59:59.999"},
      {{TimeKind::none, kMarchFirst}, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(formatRecordTime(c.time), c.text) << toUtf8(c.text);
}

TEST(TimeTextTest, TimePointsKeepTheTickFraction) {
  const RecordTime instant{TimeKind::instant, kMarchFirst + 1'234'567};
  EXPECT_EQ(formatTimePoint(instant, true), u"2024-03-01 08:00:00.1234567 UTC");
  // The flag removes the date but leaves the UTC mark; formatTimeOfDayPart drops both.
  EXPECT_EQ(formatTimePoint(instant, false), u"08:00:00.1234567 UTC");
  EXPECT_EQ(formatTimeOfDayPart(instant), u"08:00:00.1234567");
  EXPECT_EQ(formatTimePoint({TimeKind::timeOfDay, 90 * kTicksPerMinute}, true), u"01:30:00.000");
  EXPECT_EQ(formatTimePoint({TimeKind::none, 5}, true), u"");

  // At least three digits are printed, and zeros after the third are dropped: 1,234,500 ticks
  // become .12345.
  EXPECT_EQ(formatTickFraction(0), u".000");
  EXPECT_EQ(formatTickFraction(1'000'000), u".100");
  EXPECT_EQ(formatTickFraction(1'234'500), u".12345");
}

TEST(TimeTextTest, MachineTexts) {
  const std::int64_t tenOClock = at(2024, 5, 1, 10, 0, 0);
  // 2,505,000 ticks are 250.5 ms; the half millisecond is cut off.
  EXPECT_EQ(formatIsoUtc(tenOClock + 2'505'000), "2024-05-01T10:00:00.250Z");
  EXPECT_EQ(formatIsoUtc(0), "1601-01-01T00:00:00.000Z");
  // formatIsoUtc holds negative ticks at the start of the scale, while formatIsoUtcMillis on the
  // next line goes on into 1600.
  EXPECT_EQ(formatIsoUtc(-1), "1601-01-01T00:00:00.000Z");
  EXPECT_EQ(formatIsoUtcMillis(-kTicksPerSecond), u"1600-12-31T23:59:59.000Z");
  EXPECT_EQ(formatIsoUtcMillis(tenOClock + 9'999), u"2024-05-01T10:00:00.000Z");

  EXPECT_EQ(formatRecordTimeIso(tenOClock), u"2024-05-01T10:00:00Z");
  // 5,000 ticks are half a millisecond. With no whole millisecond to show, formatRecordTimeIso
  // leaves the fraction out altogether.
  EXPECT_EQ(formatRecordTimeIso(tenOClock + 5'000), u"2024-05-01T10:00:00Z");
  EXPECT_EQ(formatRecordTimeIso(tenOClock + 2'500'000), u"2024-05-01T10:00:00.250Z");
  EXPECT_EQ(formatTicksIso(tenOClock + 1'234'567), u"2024-05-01T10:00:00.1234567Z");
  // Zero ticks give an empty text here, unlike formatIsoUtc, which prints 1601-01-01 for them.
  EXPECT_EQ(formatTicksIso(0), u"");

  EXPECT_EQ(formatTimeWithMillis({TimeKind::instant, tenOClock}), u"2024-05-01T10:00:00.000Z");
  EXPECT_EQ(formatTimeWithMillis({TimeKind::local, tenOClock}), u"2024-05-01T10:00:00.000");
  // formatTimeWithMillis wraps at a day, so 25 hours become 01:00, where formatRecordTime prints
  // 25:00.
  EXPECT_EQ(formatTimeWithMillis({TimeKind::timeOfDay, 25 * kTicksPerHour}), u"01:00:00.000");
  EXPECT_EQ(formatTimeWithMillis({TimeKind::none, tenOClock}), u"");
  EXPECT_EQ(formatCalendarDate({2024, 3, 1}), u"2024-03-01");
}

TEST(TimeTextTest, ParseIsoUtcAcceptsOnlyTheExactShapeAndRealDates) {
  EXPECT_EQ(parseIsoUtc("2024-05-01T10:00:00.250Z"), at(2024, 5, 1, 10, 0, 0, 250));
  EXPECT_EQ(parseIsoUtc(u"2024-02-29T23:59:59.999Z"), at(2024, 2, 29, 23, 59, 59, 999));
  EXPECT_EQ(parseIsoUtc("1601-01-01T00:00:00.000Z"), 0);
  for (const char* bad : {
           "2024-02-30T10:00:00.000Z",   // no 30 February
           "2023-02-29T10:00:00.000Z",   // not a leap year
           "2024-13-01T10:00:00.000Z",   // month 13
           "2024-05-01T24:00:00.000Z",   // hour 24
           "2024-05-01T10:60:00.000Z",   // minute 60
           "1600-12-31T23:59:59.999Z",   // before the scale
           "2024-05-01T10:00:00.00Z",    // 23 characters
           "2024-05-01T10:00:00.0000Z",  // 25 characters
           "2024-05-01 10:00:00.000Z",   // blank for T
           "2024-05-01T10:00:00.000z",   // lower-case z
           "2024-05-+1T10:00:00.000Z",   // a sign inside a field
           "2024-05-01T1 :00:00.000Z",
       }) {
    EXPECT_FALSE(parseIsoUtc(bad)) << bad;
  }
  // U+0660 is a decimal digit in Unicode and the text still has 24 units, so the refusal must come
  // from the digit check and not from the length.
  EXPECT_FALSE(parseIsoUtc(u"2024-05-01T10:00:00.00\u0660Z"));  // a non-ASCII digit
}

TEST(TimeTextTest, IsoTextRoundTrips) {
  // The ticks are all whole milliseconds, because formatIsoUtc drops anything finer and such a
  // value would not come back equal.
  for (std::int64_t ticks :
       {std::int64_t{0}, kMarchFirst, at(1969, 12, 31, 23, 59, 59, 999), at(9999, 12, 31, 0, 0, 0)}) {
    EXPECT_EQ(parseIsoUtc(formatIsoUtc(ticks)), ticks) << ticks;
  }
}

}  // namespace
}  // namespace qv

/*
 * Checks the three ways of reading a time from text: a whole text, the length of a timestamp at
 * the start of a line, and a syslog time without a year. Expected ticks come from makeTicks and
 * plain arithmetic, not from the parser under test. A text that does not fit gives kind none or
 * length 0. The tables pair accepted layouts with near misses, so a change in one layout shows up
 * in its neighbours.
 */
#include "core/time/TimestampParse.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/TimestampPieces.h"

namespace qv {
namespace {

// makeTicks refuses second 60, so expectations for a leap second are written with second 59.
std::int64_t parsedAt(int y, int mo, int d, int h, int mi, int s, std::int64_t fraction = 0) {
  return makeTicks(y, mo, d, h, mi, s, fraction).value();
}

// Ticks in one millisecond, at 100 ns a tick.
constexpr std::int64_t kMs = 10'000;

// Ticks since midnight. 60LL makes the sum 64 bits wide, which it must be: 9:05:07 is 32,707
// seconds or 327,070,000,000 ticks, far beyond 32 bits.
std::int64_t clock(int h, int m, int s, std::int64_t fraction = 0) {
  return ((h * 60LL + m) * 60 + s) * 10'000'000 + fraction;
}

// An offset is subtracted to reach UTC: 10:00 at +02:00 is 08:00, and 10:00 at -0130 is 11:30. A
// zone makes the result an instant; without one it stays local. Fraction digits past the seventh
// are cut, and second 60 is stored as 59.
TEST(TimestampParse, AcceptedLayouts) {
  struct Case {
    std::u16string_view text;
    RecordTime time;
  };
  // For bare digits the count picks the layout: 10 are Unix seconds, 13 are Unix milliseconds, 12
  // are a date with hour and minute, and 14 add the seconds. A fraction after Unix seconds is
  // kept, as in 1700000000.25, while one after Unix milliseconds is dropped, as in
  // 1700000000123.9. The rows for 2000-01-01 and 2100-01-01 are the first and last Unix seconds
  // accepted.
  const Case cases[] = {
      {u"2024-02-29T10:00:00Z", {TimeKind::instant, parsedAt(2024, 2, 29, 10, 0, 0)}},
      {u"2024-05-01 10:00", {TimeKind::local, parsedAt(2024, 5, 1, 10, 0, 0)}},
      {u"2024/05/01t10:00:00", {TimeKind::local, parsedAt(2024, 5, 1, 10, 0, 0)}},
      {u"2024-05-01T10:00:00+02:00", {TimeKind::instant, parsedAt(2024, 5, 1, 8, 0, 0)}},
      {u"2024-05-01T10:00:00 +0200", {TimeKind::instant, parsedAt(2024, 5, 1, 8, 0, 0)}},
      {u"2024-05-01T10:00:00-0130", {TimeKind::instant, parsedAt(2024, 5, 1, 11, 30, 0)}},
      {u"2024-05-01T10:00:00 UTC", {TimeKind::instant, parsedAt(2024, 5, 1, 10, 0, 0)}},
      {u"2024-05-01T10:00:00GMT", {TimeKind::instant, parsedAt(2024, 5, 1, 10, 0, 0)}},
      {u"2024-05-01T00:30:00+01:00", {TimeKind::instant, parsedAt(2024, 4, 30, 23, 30, 0)}},  // crosses a day
      {u"2024-05-01T23:59:60Z", {TimeKind::instant, parsedAt(2024, 5, 1, 23, 59, 59)}},
      {u"2024-03-11T08:00:00.085Z", {TimeKind::instant, parsedAt(2024, 3, 11, 8, 0, 0, 850'000)}},
      {u"2024-03-11T08:00z", {TimeKind::instant, parsedAt(2024, 3, 11, 8, 0, 0)}},
      {u"2024-03-11 08:00:00,12345678912Z", {TimeKind::instant, parsedAt(2024, 3, 11, 8, 0, 0, 1'234'567)}},
      {u"2024-03-11T08:00:00.5 Z", {TimeKind::instant, parsedAt(2024, 3, 11, 8, 0, 0, 5'000'000)}},
      {u"2024/03/11 08:00:07", {TimeKind::local, parsedAt(2024, 3, 11, 8, 0, 7)}},
      {u"[2024-05-01 10:00:00.123456789]", {TimeKind::local, parsedAt(2024, 5, 1, 10, 0, 0, 1'234'567)}},
      {u"\"2024-05-01 10:00:00,5\"", {TimeKind::local, parsedAt(2024, 5, 1, 10, 0, 0, 5'000'000)}},
      {u"1700000000", {TimeKind::instant, parsedAt(2023, 11, 14, 22, 13, 20)}},
      {u"1700000000123", {TimeKind::instant, parsedAt(2023, 11, 14, 22, 13, 20) + 123 * kMs}},
      {u"1700000000.25", {TimeKind::instant, parsedAt(2023, 11, 14, 22, 13, 20, 2'500'000)}},
      {u"1700000000123.9", {TimeKind::instant, parsedAt(2023, 11, 14, 22, 13, 20) + 123 * kMs}},
      {u"0946684800", {TimeKind::instant, parsedAt(2000, 1, 1, 0, 0, 0)}},
      {u"4102444800", {TimeKind::instant, parsedAt(2100, 1, 1, 0, 0, 0)}},
      {u"10/Oct/2000:13:55:36 -0700", {TimeKind::instant, parsedAt(2000, 10, 10, 20, 55, 36)}},
      {u"[10/Oct/2000:13:55:36]", {TimeKind::local, parsedAt(2000, 10, 10, 13, 55, 36)}},
      {u"20240501-10:00:00.5", {TimeKind::local, parsedAt(2024, 5, 1, 10, 0, 0, 5'000'000)}},
      {u"20240501-10:00Z", {TimeKind::instant, parsedAt(2024, 5, 1, 10, 0, 0)}},
      {u"20240311080000", {TimeKind::local, parsedAt(2024, 3, 11, 8, 0, 0)}},  // message-header date-times
      {u"202403110800", {TimeKind::local, parsedAt(2024, 3, 11, 8, 0, 0)}},
      {u"20240311080000.1234", {TimeKind::local, parsedAt(2024, 3, 11, 8, 0, 0, 1'234'000)}},
      {u"20240311080000+0100", {TimeKind::instant, parsedAt(2024, 3, 11, 7, 0, 0)}},
      {u"202403110800-0500", {TimeKind::instant, parsedAt(2024, 3, 11, 13, 0, 0)}},
      {u"9:05:07", {TimeKind::timeOfDay, clock(9, 5, 7)}},
      {u"09:05:07,250", {TimeKind::timeOfDay, clock(9, 5, 7, 2'500'000)}},
      {u"23:59:60", {TimeKind::timeOfDay, clock(23, 59, 59)}},
  };
  for (const auto& c : cases) {
    // Kind and ticks are compared separately, so a failure shows whether the zone or the
    // arithmetic went wrong.
    RecordTime time = parseTimestamp(c.text);
    EXPECT_EQ(time.kind, c.time.kind) << toUtf8(c.text);
    EXPECT_EQ(time.ticks, c.time.ticks) << toUtf8(c.text);
  }
}

TEST(TimestampParse, RefusedTexts) {
  // Most rows are an accepted layout with one thing changed. A time without a date needs its
  // seconds, so "10:00" is refused although "2024-05-01 10:00" is read. A point must be followed
  // by digits, an offset needs two-digit hours up to 23 and minutes up to 59, and month names must
  // match in case.
  const std::u16string_view cases[] = {
      u"2023-02-29T10:00:00Z",  // no such day: refused, not carried into March
      u"1900-02-29 10:00:00",
      u"2024-04-31 10:00:00",
      u"2024-13-01 10:00:00",
      u"1600-12-31 10:00:00",
      u"2024-05-01",                // no time
      u"2024-05-01T10:00:00 INFO",  // trailing text
      u"2024-05-01T10:00:00 utc",   // zone words are upper case
      u"2024-05-01T10:00:00 UTC+1",
      u"2024-05-01T10:00:00+2",
      u"2024-05-01T10:00:00+24:00",
      u"2024-05-01T10:00:00+01:60",
      u"2024-05-01T10:00:00+01:0",
      u"2024-05-01T10:00:00.",
      u"2024-05-01T10:00:00.Z",
      u"2024-05-01T10:00:00ZZ",
      u"2024-05-01T10:00:0Z",
      u"2024-05-01T10:00:Z",
      u"2024-05-01T10:0",
      u"2023-02-29T10:00:00.000Z",
      u"2024-05-01T24:00:00",
      u"2024-05-01T10:60:00",
      u"2024-05-01T10:00:61",
      u"2024-05/01 10:00:00",
      u"2024-05-01X10:00:00",
      u"0946684799",  // one second before 2000
      u"4102444801",  // one second after 2100
      u"123456789",
      u"12345678901",
      u"1700000000.",
      u"1700000000.1.2",
      u"20230229080000",  // no such day
      u"20240311240000",
      u"20240311086000",
      u"202403110800.5",  // a fraction needs seconds
      u"20240311080000.",
      u"20240311080000+01:0",
      u"20240311080000 INFO",
      u"10/oct/2000:13:55:36 -0700",
      u"32/Oct/2000:13:55:36 -0700",
      u"9:60:07",
      u"9:05:60",
      u"24:00:00",
      u"10:00",
      u"1:2",
      u"",
      u"   ",
      u"yesterday at noon",
  };
  for (auto text : cases) EXPECT_EQ(parseTimestamp(text).kind, TimeKind::none) << toUtf8(text);
  // Sixty-five digits fit none of the digit layouts, so an overlong number must end as none too.
  EXPECT_EQ(parseTimestamp(std::u16string(65, u'1')).kind, TimeKind::none);
}

// The length covers the date, the time and a numeric or Z zone, and what follows may be anything.
// This is looser than parseTimestamp, which refuses trailing text.
TEST(TimestampParse, PrefixLength) {
  struct Case {
    std::u16string_view text;
    std::size_t length;
  };
  // A zone is taken as far as it is valid: "+01:x" adds the three units of "+01" to 19 and gives
  // 22, and "10:00-01:61" ends after the hours at 16 + 3 = 19. Zone words are not counted, so "
  // UTC" leaves the length at 19. A lone point after the seconds is left out, but a colon without
  // two digits of seconds refuses the whole text: "10:00:" gives 0, not the 16 units before the
  // colon.
  const Case cases[] = {
      {u"2024-05-01T10:00:00.123Z INFO", 24},
      {u"2024-05-01 10:00 x", 16},
      {u"2024-05-01 10:00:00+01:00 rest", 25},
      {u"2024-05-01 10:00:00+0100 rest", 24},
      {u"2024-05-01 10:00:00+01x", 22},
      {u"2024-05-01 10:00:00+01:x", 22},
      {u"2024-05-01 10:00:00+25:00", 19},  // invalid hours: the length ends before the sign
      {u"2024-05-01 10:00:00 UTC", 19},
      {u"10:00:00 started", 8},
      {u"10:00:00.5 started", 10},
      {u"2024-13-01 10:00:00", 0},
      {u"2024-02-30 10:00:00", 0},
      {u"2024-05-01", 0},
      {u"25:00:00", 0},
      {u"10:00 x", 0},
      {u"1", 0},
      {u"2024-02-29T23:59:60,5 x", 21},  // a leap day and a leap second
      {u"2023-02-29T10:00:00", 0},
      {u"1600-12-31 10:00:00", 0},
      {u"2024/05/01 10:00:00.", 19},
      {u"2024/05-01 10:00:00", 0},
      {u"2024-05-01x10:00:00", 0},
      {u"2024-05-01 24:00:00", 0},
      {u"2024-05-01 10:60", 0},
      {u"2024-05-01 10:00:", 0},
      {u"2024-05-01 10:00:7", 0},
      {u"2024-05-01t10:00:00z", 20},
      {u"2024-05-01 10:00-01:61", 19},
      {u"2024-05-01 10:00:00-", 19},
  };
  for (const auto& c : cases) EXPECT_EQ(timestampPrefixLength(c.text), c.length) << toUtf8(c.text);
}

// The year is the latest one that puts the time no more than a day after the reference. With a
// reference of 14 June 2024 15:20:00, "Jun 15 15:19:59" lies one second inside that day and stays
// in 2024, while "Jun 15 15:20:01" lies one second outside and goes back to 2023.
TEST(TimestampParse, YearlessSyslogTimesTakeTheLatestYearBeforeTheReference) {
  const std::int64_t reference = parsedAt(2024, 6, 14, 15, 20, 0);  // local wall clock of the last write
  struct Case {
    std::u16string_view text;
    std::int64_t referenceTicks;
    RecordTime expected;
  };
  // The December row is read just after New Year and must land in the old year. 29 February with a
  // reference in March 2027 has to go back past 2027, 2026 and 2025 to the leap year 2024. The day
  // may be padded with a blank or a zero. Rows that expect an empty RecordTime lack seconds, carry
  // trailing text, or name a month, day or hour that does not exist.
  const Case cases[] = {
      {u"Jun 14 15:16:01", reference, {TimeKind::local, parsedAt(2024, 6, 14, 15, 16, 1)}},
      {u"Jun  4 09:00:00", reference, {TimeKind::local, parsedAt(2024, 6, 4, 9, 0, 0)}},
      {u"Jun 04 09:00:00.250", reference, {TimeKind::local, parsedAt(2024, 6, 4, 9, 0, 0, 250 * kMs)}},
      // Up to a day after the reference (a clock or zone ahead) stays in the reference's year.
      {u"Jun 15 15:19:59", reference, {TimeKind::local, parsedAt(2024, 6, 15, 15, 19, 59)}},
      {u"Jun 15 15:20:01", reference, {TimeKind::local, parsedAt(2023, 6, 15, 15, 20, 1)}},
      {u"Dec 31 23:59:59",
       parsedAt(2025, 1, 1, 0, 5, 0),
       {TimeKind::local, parsedAt(2024, 12, 31, 23, 59, 59)}},
      {u"Feb 29 12:00:00", parsedAt(2027, 3, 1, 0, 0, 0), {TimeKind::local, parsedAt(2024, 2, 29, 12, 0, 0)}},
      {u"Jun 14 15:16", reference, {}},
      {u"Jun 14 15:16:01 host", reference, {}},
      {u"Jux 14 15:16:01", reference, {}},
      {u"Jun 31 15:16:01", reference, {}},
      {u"Jun 14 25:16:01", reference, {}},
  };
  for (const Case& c : cases) {
    // The whole RecordTime is compared, so a refused text must equal a default one in its ticks as
    // well as its kind.
    EXPECT_EQ(parseYearlessTimestamp(c.text, c.referenceTicks), c.expected) << toUtf8(c.text);
  }
  // Without a reference the year is unknown: the plain reader still refuses the text.
  EXPECT_EQ(parseTimestamp(u"Jun 14 15:16:01").kind, TimeKind::none);
}

}  // namespace
}  // namespace qv

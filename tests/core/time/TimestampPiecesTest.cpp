/*
 * Checks the small readers that timestamp parsing is put together from. They share a TextCursor of
 * text and position, advance it past what they read and leave it in place when they fail, so a
 * caller can try another layout from the same spot. Further tests cover makeTicks, which turns
 * checked calendar fields into ticks, and helpers for month names, timestamp shapes and hex
 * digits.
 */
#include "core/time/TimestampPieces.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

TEST(TimestampPieces, ReadersMoveOnlyOnSuccess) {
  TextCursor digits{u"12a", 0};
  // Three digits are asked for and the third unit is "a", so the two digits already seen must be
  // given back.
  EXPECT_EQ(readDigits(digits, 3), std::nullopt);
  EXPECT_EQ(digits.pos, 0u);
  EXPECT_EQ(readDigits(digits, 2), 12);
  EXPECT_EQ(digits.pos, 2u);

  TextCursor fraction{u"123456789x", 0};
  EXPECT_EQ(readFraction(fraction), 1'234'567);  // seven digits kept, the rest consumed
  EXPECT_EQ(fraction.pos, 9u);
  TextCursor half{u"5", 0};
  // The digits are scaled to seven places: "5" is half a second, or 5,000,000 ticks.
  EXPECT_EQ(readFraction(half), 5'000'000);
  TextCursor none{u"x", 0};
  EXPECT_EQ(readFraction(none), std::nullopt);

  TextCursor badTime{u"10:61", 0};
  EXPECT_FALSE(readTimeOfDay(badTime, false));
  EXPECT_EQ(badTime.pos, 0u);
  TextCursor shortTime{u"10:30", 0};
  // The second argument demands seconds. The next call uses the same cursor, so it succeeds only
  // because this refusal left the position at 0.
  EXPECT_FALSE(readTimeOfDay(shortTime, true));
  ASSERT_TRUE(readTimeOfDay(shortTime, false));
  TextCursor leap{u"23:59:60,25", 0};
  auto time = readTimeOfDay(leap, true);
  ASSERT_TRUE(time);
  // The reader reports second 60 as written; readTimeAndZone is the one that turns it into 59.
  EXPECT_EQ(time->second, 60);
  EXPECT_EQ(time->fraction, 2'500'000);
  EXPECT_EQ(leap.pos, 11u);
}

TEST(TimestampPieces, ZoneOffsets) {
  struct Case {
    std::u16string_view text;
    std::optional<std::int64_t> seconds;
    std::size_t end;
  };
  // The end column shows how much was consumed, leading blanks included. "+05x" stops after the
  // hours, but "+05:3" is refused outright because the colon promises minutes. A zone word
  // followed by an offset, as in "UTC+01", is refused too.
  const Case cases[] = {
      {u"+05:30", 19'800, 6},
      {u"-0100", -3'600, 5},
      {u"  Z", 0, 3},
      {u"z", 0, 1},
      {u"UTC", 0, 3},
      {u" GMT", 0, 4},
      {u"+05", 18'000, 3},
      {u"+05x", 18'000, 3},
      {u"+5", std::nullopt, 0},
      {u"+05:3", std::nullopt, 0},
      {u"+24:00", std::nullopt, 0},
      {u"+01:60", std::nullopt, 0},
      {u"UTC+01", std::nullopt, 0},
      {u"EST", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    TextCursor cursor{c.text, 0};
    auto offset = readZoneOffset(cursor);
    std::optional<std::int64_t> expected;
    // The table is in seconds for easy reading, while the reader returns ticks: +05:30 is 19,800
    // seconds.
    if (c.seconds) expected = *c.seconds * kTicksPerSecond;
    EXPECT_EQ(offset, expected) << toUtf8(c.text);
    EXPECT_EQ(cursor.pos, c.end) << toUtf8(c.text);
  }
}

TEST(TimestampPieces, TimeAfterADate) {
  // Reads the text as the time that follows the date 1 May 2024. The cursor is dropped, since
  // these cases look at the result alone.
  auto read = [](std::u16string_view text) {
    TextCursor cursor{text, 0};
    return readTimeAndZone(cursor, 2024, 5, 1);
  };
  std::int64_t midnight = makeTicks(2024, 5, 1, 0, 0, 0, 0).value();
  auto leap = read(u"23:59:60");
  EXPECT_EQ(leap.kind, TimeAndZoneKind::wallClock);
  EXPECT_EQ(leap.ticks, midnight + (23 * 3600 + 59 * 60 + 59) * kTicksPerSecond);
  auto zoned = read(u"10:00 +02:00");
  EXPECT_EQ(zoned.kind, TimeAndZoneKind::utc);
  EXPECT_EQ(zoned.ticks, midnight + 8 * kTicksPerHour);
  // Nothing may follow the zone or the time, so trailing text turns a readable time into none.
  EXPECT_EQ(read(u"10:00 +02:00 x").kind, TimeAndZoneKind::none);
  EXPECT_EQ(read(u"10:00:00 INFO").kind, TimeAndZoneKind::none);
  // The time itself is valid; the refusal comes from 29 February in a year that is not a leap
  // year.
  TextCursor badDay{u"10:00", 0};
  EXPECT_EQ(readTimeAndZone(badDay, 2023, 2, 29).kind, TimeAndZoneKind::none);
}

TEST(TimestampPieces, CalendarRefusesImpossibleDates) {
  EXPECT_EQ(makeTicks(1970, 1, 1, 0, 0, 0, 0), kTicksTo1970);
  EXPECT_EQ(makeTicks(1601, 1, 1, 0, 0, 0, 0), 0);
  // 951,782,400 seconds are 11,016 days after 1970. 2000 is a leap year because 400 divides it,
  // unlike 1900 in the table below.
  EXPECT_EQ(makeTicks(2000, 2, 29, 0, 0, 0, 0), kTicksTo1970 + 951'782'400LL * kTicksPerSecond);
  EXPECT_TRUE(makeTicks(9999, 12, 31, 23, 59, 59, 9'999'999));
  struct Bad {
    int y, mo, d, h, mi, s;
    std::int64_t f;
  };
  // Each row puts one field just out of its range and keeps the others valid, so it fails for that
  // field alone. 10,000,000 ticks would be a full second, one more than the largest fraction,
  // 9,999,999.
  const Bad bad[] = {
      {1600, 12, 31, 0, 0, 0, 0}, {10000, 1, 1, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},
      {2023, 2, 29, 0, 0, 0, 0},  {2024, 4, 31, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},
      {2024, 13, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0},  {2024, 1, 1, 24, 0, 0, 0},
      {2024, 1, 1, 0, 60, 0, 0},  {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 10'000'000},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(makeTicks(b.y, b.mo, b.d, b.h, b.mi, b.s, b.f)) << b.y << "-" << b.mo << "-" << b.d;
  }
}

TEST(TimestampPieces, MonthAbbreviations) {
  EXPECT_EQ(monthFromAbbreviation(u"Jan"), 1);
  EXPECT_EQ(monthFromAbbreviation(u"Dec"), 12);
  // Case and length must match exactly. 0 stands for no match, which is free because months count
  // from 1.
  EXPECT_EQ(monthFromAbbreviation(u"dec"), 0);
  EXPECT_EQ(monthFromAbbreviation(u"Decem"), 0);
  EXPECT_EQ(monthFromAbbreviation(u""), 0);
}

TEST(TimestampPieces, TimestampShape) {
  // A zone may break off after its colon, as in "10:00:00+05:", and seconds may be missing.
  const std::u16string_view accepted[] = {
      u"2024-01-02",    u"2024/01/02 10:00",
      u"10:00:00,5",    u"2024-01-02T10:00:00.123+01:00",
      u"10:00",         u"2024-01-02T10:00:00Z",
      u"10:00:00-05",   u"10:00:00+05:",
      u"10:00:00+0530", u"99:99:99",  // shape only, ranges are not looked at
  };
  // The shape is stricter than parseTimestamp in places: a lower-case "t" and a blank before the
  // zone are refused here, though the parser reads both.
  const std::u16string_view refused[] = {
      u"2024-01/02", u"10:0", u"2024-01-02x10:00", u"2024-01-02 ", u"10:00:00 Z", u"10:00:00+5", u"10:00:00.",
      u"10:00:",     u"",     u"2024-01-02t10:00",
  };
  for (auto text : accepted) EXPECT_TRUE(looksLikeTimestamp(text)) << toUtf8(text);
  for (auto text : refused) EXPECT_FALSE(looksLikeTimestamp(text)) << toUtf8(text);
}

TEST(TimestampPieces, HexQuad) {
  // Starting at 1 skips the "u" of an escape; four digits in either case are read and the position
  // ends at 5.
  std::size_t pos = 1;
  EXPECT_EQ(readHexQuad("u00fF", pos), 0x00FF);
  EXPECT_EQ(pos, 5u);
  pos = 0;
  // The "g" comes after two good digits, and the next text is one digit short; neither may move
  // the position.
  EXPECT_EQ(readHexQuad("12g4", pos), std::nullopt);
  EXPECT_EQ(readHexQuad("123", pos), std::nullopt);
  EXPECT_EQ(pos, 0u);
}

}  // namespace
}  // namespace qv

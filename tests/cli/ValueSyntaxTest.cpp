/*
 * Checks the small parsers for durations and times and the quoting of command line arguments. The
 * parsers return an empty optional for bad input, so the tables hold refused spellings beside
 * accepted ones to mark where the limits lie.
 */
#include "cli/text/ValueSyntax.h"

#include <gtest/gtest.h>

#include "core/settings/SettingValues.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(ValueSyntax, Durations) {
  struct Case {
    std::u16string_view text;
    std::optional<std::uint64_t> ms;
  };
  // Parts add up: 1h30m is 3,600,000 + 1,800,000 ms. A unit is required, even for small numbers,
  // and must be lower case, so 5M is not minutes. The last value does not fit in 64 bits and is
  // refused instead of wrapping.
  const Case cases[] = {{u"500ms", 500},
                        {u"2m", 120000},
                        {u"1h30m", 5400000},
                        {u"7d", 604800000},
                        {u"0s", 0},
                        {u"5", std::nullopt},
                        {u"5M", std::nullopt},
                        {u"1.5s", std::nullopt},
                        {u"5 s", std::nullopt},
                        {u"", std::nullopt},
                        {u"99999999999999999999s", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(parseDurationUnits(c.text), c.ms) << utf16ToUtf8(c.text);
}

TEST(ValueSyntax, Times) {
  const auto ago = parseTimeValue(u"24h");
  ASSERT_TRUE(ago);
  EXPECT_EQ(ago->kind, ParsedTimeValue::Kind::Duration);
  EXPECT_EQ(ago->durationMs, 86400000u);

  const auto date = parseTimeValue(u"2026-10-03");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->kind, ParsedTimeValue::Kind::Date);
  EXPECT_EQ(date->day, 3);

  // Three spellings of one moment: lower-case letters and missing seconds are accepted, and 12:00
  // at +02:00 is 10:00 UTC.
  const auto utc = parseTimeValue(u"2026-10-03T10:00:00Z");
  const auto lower = parseTimeValue(u"2026-10-03t10:00z");
  const auto zoned = parseTimeValue(u"2026-10-03T12:00+02:00");
  ASSERT_TRUE(utc && lower && zoned);
  EXPECT_EQ(utc->kind, ParsedTimeValue::Kind::Instant);
  EXPECT_EQ(utc->instant, lower->instant);
  EXPECT_EQ(utc->instant, zoned->instant);
  // 2026-10-03T10:00:00Z: 1,791,021,600 s after 1970, plus 11,644,473,600 s from 1601.
  EXPECT_EQ(utc->instant, (1791021600LL + 11644473600LL) * 10'000'000);

  const auto fraction = parseTimeValue(u"2026-10-03T10:00:00.1234Z");
  ASSERT_TRUE(fraction);
  // An instant counts units of 100 ns, 10,000 to a millisecond. Digits past the third are cut off,
  // so .1234 adds 123 ms.
  EXPECT_EQ(fraction->instant - utc->instant, 123 * 10'000);

  EXPECT_TRUE(parseTimeValue(u"2024-02-29"));
  // In turn: no leap year, no such month, a year before 1601, a time without a zone, a one-digit
  // day, hour 24 and an offset that is too large.
  for (const std::u16string_view bad : {u"2023-02-29", u"2026-13-01", u"1600-12-31", u"2026-10-03T10:00",
                                        u"2026-10-3", u"2026-10-03T24:00Z", u"2026-10-03T10:00+15:00"}) {
    EXPECT_FALSE(parseTimeValue(bad)) << utf16ToUtf8(bad);
  }
}

TEST(ValueSyntax, QuotesOneArgument) {
  struct Case {
    std::u16string_view argument;
    std::u16string_view quoted;
  };
  const Case cases[] = {
      {u"abc", u"abc"},
      {u"a b", u"\"a b\""},
      {u"", u"\"\""},
      {u"C:\\My Logs\\", u"\"C:\\My Logs\\\\\""},
      {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
      {u"a\\\"b", u"\"a\\\\\\\"b\""},
      {u"a\\b c", u"\"a\\b c\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quoteCommandLineArgument(c.argument), c.quoted) << utf16ToUtf8(c.argument);
}

}  // namespace
}  // namespace qv

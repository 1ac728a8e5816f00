/*
 * Checks the text forms of single setting values: durations, poll modes and encoding names. Tables
 * and single checks cover accepted and refused texts, and the loops over kPollIntervals and
 * kEncodingCount show that each written name reads back as the value it came from.
 */
#include "core/settings/SettingValues.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(SettingValuesTest, DurationUnits) {
  struct Case {
    std::u16string_view text;
    std::optional<std::uint64_t> ms;
  };
  // Parts add up, so "1m30s" is 60000 + 30000, and "5ms1s" shows that a larger unit may follow a
  // smaller one. A number needs a unit, and blanks and signs are refused.
  const Case kCases[] = {
      {u"250ms", 250},
      {u"2s", 2000},
      {u"1m30s", 90000},
      {u"1h", 3600000},
      {u"1d", 86400000},
      {u"5ms1s", 1005},
      {u"250", {}},
      {u"", {}},
      {u"ms", {}},
      {u"1x", {}},
      {u" 1s", {}},
      {u"-1s", {}},
      {u"1s ", {}},
      {u"213503982335d", {}},              // product overflows
      {u"18446744073709551615ms1ms", {}},  // sum overflows
  };
  for (const auto& c : kCases) EXPECT_EQ(parseDurationUnits(c.text), c.ms) << utf16ToUtf8(c.text);
}

TEST(SettingValuesTest, PollModesAndIntervals) {
  EXPECT_EQ(pollModeText({RefreshKind::Poll, 0}), u"poll:5s");
  // 1500 is not an offered interval, so the mode text falls back to 5s, while pollIntervalText
  // below returns an empty text for it.
  EXPECT_EQ(pollModeText({RefreshKind::Poll, 1500}), u"poll:5s");
  EXPECT_EQ(pollModeText({RefreshKind::Poll, 60000}), u"poll:1min");
  EXPECT_EQ(pollModeText({RefreshKind::Event, 0}), u"event");
  EXPECT_EQ(pollModeText({}), u"auto");
  for (const auto interval : kPollIntervals) {
    const auto mode = parsePollMode(pollModeText({RefreshKind::Poll, interval}));
    ASSERT_TRUE(mode) << interval;
    EXPECT_EQ(mode->intervalMs, interval);
  }
  EXPECT_EQ(pollIntervalText(500), u"500ms");
  EXPECT_EQ(pollIntervalText(3600000), u"1h");
  EXPECT_EQ(pollIntervalText(1500), u"");
  EXPECT_FALSE(parsePollMode(u"poll:3s"));
  EXPECT_FALSE(parsePollMode(u"Poll"));
  EXPECT_EQ(parsePollMode(u"poll"), (RefreshMode{RefreshKind::Poll, 5000}));
  EXPECT_EQ(parsePollMode(u"poll:1h"), (RefreshMode{RefreshKind::Poll, 3600000}));
  EXPECT_EQ(pollModeLabel(RefreshKind::Poll), u"Poll");
  EXPECT_EQ(triStateName(2), u"off");
  // A number outside the known states reads as auto.
  EXPECT_EQ(triStateName(9), u"auto");
}

TEST(SettingValuesTest, EncodingNamesAndAliases) {
  EXPECT_EQ(parseEncodingName(u"CP1252"), 7);
  EXPECT_EQ(parseEncodingName(u"utf-16"), 2);
  EXPECT_FALSE(parseEncodingName(u"latin1"));
  for (std::uint8_t v = 0; v < kEncodingCount; ++v) EXPECT_EQ(parseEncodingName(encodingSettingName(v)), v);
}

}  // namespace
}  // namespace qv

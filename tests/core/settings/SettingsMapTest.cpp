/*
 * Exercises the low-level reading of key=value text: parsing into a map, ranged number reads into
 * fields of several widths, the capped problem list and the strict digit parser. A failed read
 * leaves the field as it was and adds a problem to the list that was given when the text was
 * parsed.
 */
#include "core/settings/SettingsMap.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv {
namespace {

// The map goes on reporting into this list during later reads, so the list has to outlive the map.
SettingsMap mapOf(std::string_view text, SettingsProblems& problems) {
  return parseSettingsText(text, &problems);
}

TEST(SettingsMapTest, RangedReadTakesOnlyWholeSignedNumbersWithinBounds) {
  struct Case {
    std::string_view value;
    std::int64_t low;
    std::int64_t high;
    std::int32_t expected;  // the field starts at 5
    bool problem;
  };
  // Leading zeros are fine, but a plus sign, blanks or trailing letters are not. The last value is
  // one more than the largest signed 64-bit number, so it fails by overflow even though the upper
  // bound is that maximum.
  const Case kCases[] = {
      {"007", 0, 10, 7, false},
      {"-3", -5, 5, -3, false},
      {"0", 0, 2, 0, false},
      {"2", 0, 2, 2, false},
      {"-1", 0, 2, 5, true},
      {"3", 0, 2, 5, true},
      {"12abc", 0, 100, 5, true},
      {"+1", 0, 2, 5, true},
      {" 1", 0, 2, 5, true},
      {"1 ", 0, 2, 5, true},
      {"-", 0, 2, 5, true},
      {"", 0, 2, 5, true},
      {"9223372036854775808", 0, std::numeric_limits<std::int64_t>::max(), 5, true},
  };
  for (const auto& c : kCases) {
    SettingsProblems problems;
    const SettingsMap map = mapOf("k=" + std::string(c.value) + "\n", problems);
    std::int32_t field = 5;
    readRangedSetting(map, "k", field, c.low, c.high);
    EXPECT_EQ(field, c.expected) << c.value;
    EXPECT_EQ(problems, c.problem ? SettingsProblems{u"Out-of-range value for k"} : SettingsProblems{})
        << c.value;
  }
}

TEST(SettingsMapTest, RangedReadFillsEachWidthAndLeavesAbsentKeys) {
  SettingsProblems problems;
  // The value of big is 2^34, which would be cut short by any 32-bit step on the way.
  const SettingsMap map = mapOf("big=17179869184\nbyte=255\nneg=-100000\n", problems);
  std::uint64_t big = 0;
  std::uint8_t byte = 0;
  std::int32_t neg = 0;
  std::uint32_t absent = 42;
  // The shift needs a 64-bit operand, since 1 << 40 does not fit an int.
  readRangedSetting(map, "big", big, 0, std::int64_t{1} << 40);
  readRangedSetting(map, "byte", byte, 0, 255);
  readRangedSetting(map, "neg", neg, -100000, 100000);
  readRangedSetting(map, "missing", absent, 0, 1);
  EXPECT_EQ(big, 17179869184u);
  EXPECT_EQ(byte, 255);
  EXPECT_EQ(neg, -100000);
  EXPECT_EQ(absent, 42u);
  EXPECT_TRUE(problems.empty());
}

TEST(SettingsMapTest, ProblemListKeepsFiftyAndMayBeAbsent) {
  SettingsProblems problems;
  for (int i = 0; i < 51; ++i)
    addSettingsProblem(&problems, u"p" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
  ASSERT_EQ(problems.size(), kMaxSettingsProblems);
  // The last one kept is number 49 counted from 0, and 49 % 26 = 23 gives "px". The 51st, "py", is
  // dropped, so the earliest problems survive.
  EXPECT_EQ(problems.back(), u"p" + std::u16string(1, static_cast<char16_t>(u'a' + 49 % 26)));

  addSettingsProblem(nullptr, u"nobody listens");  // must not crash
  // Both the malformed line and the bad number below would be reported, and with no list they must
  // pass silently.
  const SettingsMap map = parseSettingsText("k=x\nno equals\n", nullptr);
  std::uint32_t field = 1;
  readRangedSetting(map, "k", field, 0, 2);
  EXPECT_EQ(field, 1u);
}

TEST(SettingsMapTest, DigitsU64RefusesOverflowAndOtherTexts) {
  EXPECT_EQ(parseDigitsU64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parseDigitsU64("18446744073709551616"), std::nullopt);
  // The value is only 1, but the length alone rules it out; leading zeros are not skipped.
  EXPECT_EQ(parseDigitsU64("000000000000000000001"), std::nullopt);  // 21 characters
  EXPECT_EQ(parseDigitsU64(""), std::nullopt);
  EXPECT_EQ(parseDigitsU64("1a"), std::nullopt);
}

}  // namespace
}  // namespace qv

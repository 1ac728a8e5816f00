/*
 * Checks text helpers for field building: number reading, blank and hex tests, joining, the search
 * for JSON inside a line, and an ASCII search that ignores case. The table tests print the failing
 * text as UTF-8. Two tests go another way: one feeds the JSON search lines of about two million
 * units, the other compares the finder with a plain loop over random input.
 */
#include "formats/extraction/FieldBuilding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(FieldBuildingTest, StrictNumbers) {
  struct Case {
    std::u16string_view text;
    bool decimals;
    std::optional<double> number;
  };
  // Without decimals a fraction is refused, not cut: "1.2" gives nothing rather than 1. A trailing
  // blank also fails, yet an exponent mark without digits passes, so "1e" reads as 1.
  const Case kCases[] = {
      {u"12", false, 12},
      {u"-7", false, -7},
      {u"+3", false, 3},
      {u"1.2", false, std::nullopt},
      {u"1.5", true, 1.5},
      {u"1.2.3", true, std::nullopt},
      {u"1e", true, 1},
      {u"2E+3", true, 2000},
      {u"e5", true, std::nullopt},
      {u".5", true, 0.5},
      {u"-", true, std::nullopt},
      {u"", true, std::nullopt},
      {u"1e999", true, std::nullopt},
      {u"1 ", true, std::nullopt},
      {u"0x10", true, std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(parseStrictNumber(c.text, c.decimals), c.number) << toUtf8(c.text);
}

TEST(FieldBuildingTest, TextHelpers) {
  EXPECT_EQ(firstNonBlank(u" \tx"), 2u);
  EXPECT_EQ(firstNonBlank(u" \t"), std::nullopt);
  EXPECT_EQ(mapStringCase(u"straße", kMapUpperCase), u"STRAßE");  // same length: no expansion to "SS"
  EXPECT_TRUE(isHexToken(u"0x1F-ab"));
  EXPECT_FALSE(isHexToken(u"12g"));
  EXPECT_EQ(joinNonEmpty({u"", u"a", u"", u"b"}), u"a, b");
  EXPECT_EQ(joinNonEmpty({u""}), u"none");
  EXPECT_EQ(archiveProblemForError(ErrorKind::TimedOut), u"it could not be read");
  EXPECT_EQ(archiveProblemForError(ErrorKind::InvalidData), u"the archive is damaged or truncated");
}

TEST(FieldBuildingTest, EmbeddedJson) {
  using Range = std::pair<std::size_t, std::size_t>;
  struct Case {
    std::u16string_view text;
    std::optional<Range> range;
  };
  // Ranges are half open. In the first row the brace at 10 lies inside a string, so the object
  // runs from 4 to the brace at 12 and ends at 13. An opener that never closes gives way to a
  // later value that does.
  const Case kCases[] = {
      {u"msg {\"a\":\"}\"} tail", Range{4, 13}},
      {u"{not json} then [1,2]", Range{16, 21}},
      {u"it's \"x {\"a\":1}", Range{8, 15}},  // a quote before the opener does not hide it
      {u"{{{{ [true] }", Range{5, 11}},
      {u"{\"a\":[1,{\"b\":2}]", Range{5, 16}},
      {u"no brackets", std::nullopt},
      {u"{\"open\": 1", std::nullopt},
  };
  for (const auto& c : kCases) EXPECT_EQ(findEmbeddedJson(c.text), c.range) << toUtf8(c.text);
}

TEST(FieldBuildingTest, EmbeddedJsonOnHostileLines) {
  const std::size_t kBig = 2'000'000;
  // Each of these braces could start an object, so a search that read on to the end of the line
  // from every one would take quadratic time.
  std::u16string openers(kBig, u'{');
  openers += u"{\"found\":1}";
  EXPECT_EQ(findEmbeddedJson(openers), (std::pair<std::size_t, std::size_t>{kBig, openers.size()}));

  std::u16string quotes;
  for (std::size_t i = 0; i < kBig / 4; ++i) quotes += u"{\"{\\";
  EXPECT_EQ(findEmbeddedJson(quotes), std::nullopt);

  std::u16string deep(kBig / 2, u'[');
  deep += std::u16string(kBig / 2, u']');
  // The outermost arrays nest deeper than the reader allows; the first that fits is found.
  auto found = findEmbeddedJson(deep);
  ASSERT_TRUE(found.has_value());
  // The brackets mirror each other: a match that begins at b ends at kBig - b, so the two ends add
  // up to kBig.
  EXPECT_EQ(found->first + found->second, kBig);
  EXPECT_LE(found->second - found->first, 2u * 130u);
}

TEST(FieldBuildingTest, AsciiCaseFinderAgreesWithPlainSearch) {
  // A fixed seed repeats the same 300 rounds on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  const std::u16string alphabet = u"aAbB-";
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    AsciiNeedle needle;
    std::size_t needleLength = 1 + random() % 4;
    for (std::size_t i = 0; i < needleLength; ++i) needle.lower += u"ab-"[random() % 3];
    needle.probe1 = random() % needleLength;
    // Keeps probe1 <= probe2 < needleLength: with length 4 and probe1 at 2, probe2 is 2 or 3.
    needle.probe2 = needle.probe1 + random() % (needleLength - needle.probe1);
    std::size_t start = random() % 5;
    std::size_t limit = random() % 45;

    std::optional<std::size_t> expected;
    std::u16string lowered = text;
    for (auto& c : lowered) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    // The limit bounds where a match begins, not where it ends. It may lie below start or past the
    // text, and then this loop stops early or by length.
    for (std::size_t at = start; at < limit && at + needleLength <= text.size(); ++at) {
      if (lowered.compare(at, needleLength, needle.lower) == 0) {
        expected = at;
        break;
      }
    }
    EXPECT_EQ(findIgnoreAsciiCase(text, needle, start, limit), expected)
        << toUtf8(text) << " / " << toUtf8(needle.lower) << " " << start << " " << limit;
  }
}

}  // namespace
}  // namespace qv

/*
 * Checks conversion between UTF-16 and UTF-8, above all how broken input is replaced and where the
 * scan resumes. It also covers cutting text to a byte budget. The last test compares the appending
 * conversion with unitByUnitUtf8, a plain loop kept here as the reference, on ASCII runs of many
 * lengths.
 */
#include "core/text/utf/Utf.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(UtfTest, BrokenSurrogatesBecomeReplacementAndTheScanGoesOn) {
  // The units are listed as numbers because a universal character name in a literal may not name a
  // surrogate. The closing 0 ends the string.
  const char16_t highThenLetter[] = {0xD83D, u'A', 0};
  const char16_t loneLow[] = {u'a', 0xDE00, u'b', 0};
  const char16_t highAtEnd[] = {u'a', 0xD83D, 0};
  const char16_t twoHighs[] = {0xD83D, 0xD83D, 0xDE00, 0};
  for (auto convert : {&toUtf8, &utf16ToUtf8}) {
    EXPECT_EQ(convert(highThenLetter),
              "\xEF\xBF\xBD"
              "A");
    EXPECT_EQ(convert(loneLow),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(convert(highAtEnd), "a\xEF\xBF\xBD");
    // The first high surrogate is followed by another high one, so it is replaced alone; the
    // second must still pair with 0xDE00 and give U+1F600.
    EXPECT_EQ(convert(twoHighs), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
  }
}

TEST(UtfTest, InvalidUtf8NeverFailsAndNeverSwallowsValidBytes) {
  EXPECT_EQ(utf8ToUtf16(""), u"");
  EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong "/"
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98"
                        "A"),
            u"\uFFFD"
            "A");                                                           // truncated four-byte sequence
  EXPECT_EQ(utf8ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // beyond U+10FFFF
  EXPECT_EQ(utf8ToUtf16("\x80"
                        "abc"),
            u"\uFFFD"
            "abc");
}

TEST(UtfTest, PrefixWithinUtf8BytesKeepsPairsWhole) {
  struct Case {
    std::u16string_view text;
    std::size_t budget;
    std::u16string_view prefix;
    bool shortened;
  };
  // The budget counts UTF-8 bytes, not units. "x" takes 1 byte and U+1F600 takes 4, so a budget of
  // 5 fits both, while 4 leaves 3 bytes for the pair and drops it whole.
  const Case cases[] = {
      {u"a\u00E9", 2, u"a", true},     {u"a\u00E9", 3, u"a\u00E9", false},         {u"\u20AC", 2, u"", true},
      {u"x\U0001F600", 4, u"x", true}, {u"x\U0001F600", 5, u"x\U0001F600", false}, {u"", 0, u"", false},
  };
  for (const auto& c : cases) {
    // The flag starts as the opposite of the expected value, so a call that fails to write it is
    // caught.
    bool shortened = !c.shortened;
    EXPECT_EQ(prefixWithinUtf8Bytes(c.text, c.budget, shortened), c.prefix)
        << toUtf8(c.text) << " " << c.budget;
    EXPECT_EQ(shortened, c.shortened) << toUtf8(c.text) << " " << c.budget;
  }
}

// One unit or pair at a time, by the definition: the reference the fast conversion must equal.
std::string unitByUnitUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // For D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The increment of i
    // consumes the low half, and the test of i + 1 keeps a high surrogate at the end from reading
    // past the text; it falls to the next branch and becomes U+FFFD.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (cp >= 0xD800 && cp < 0xE000)
      cp = 0xFFFD;
    appendCodePointUtf8(out, cp);
  }
  return out;
}

TEST(UtfTest, AsciiRunsOfEveryLengthBesideOtherCharactersConvertAsUnitByUnit) {
  // Covers two-, three- and four-byte results, a lone low and a lone high surrogate, and several
  // non-ASCII characters in a row.
  const std::u16string others[] = {u"\u00E9",
                                   u"\u20AC",
                                   u"\U0001F600",
                                   std::u16string(1, char16_t{0xDC00}),
                                   std::u16string(1, char16_t{0xD83D}),
                                   u"\u00E9\u4E2D\u00FF"};
  for (std::size_t run = 0; run <= 40; ++run) {
    for (const std::u16string& other : others) {
      std::u16string text;
      // Three runs of run, run + 1 and run + 2 letters shift the other character to a different
      // position each time within one text.
      for (std::size_t k = 0; k < 3; ++k)
        text += std::u16string(run + k, static_cast<char16_t>(u'a' + k)) + other;
      // The text already in the string shows that appendUtf8 adds to it and does not overwrite it.
      std::string appended = "head:";
      appendUtf8(appended, text);
      EXPECT_EQ(appended, "head:" + unitByUnitUtf8(text)) << run;
      EXPECT_EQ(utf16ToUtf8(std::u16string(run, u'x')), std::string(run, 'x'));
    }
  }
}

}  // namespace
}  // namespace qv

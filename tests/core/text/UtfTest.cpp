/*
 * Checks conversion between UTF-16 and UTF-8 on broken input, and cutting a text to a byte budget.
 * Neither direction may fail: what cannot be decoded becomes U+FFFD, and decoding resumes without
 * losing the valid units after it.
 */
#include "core/text/Utf.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(UtfTest, BrokenSurrogatesBecomeReplacementAndTheScanGoesOn) {
  const char16_t highThenLetter[] = {0xD83D, u'A', 0};
  const char16_t loneLow[] = {u'a', 0xDE00, u'b', 0};
  const char16_t highAtEnd[] = {u'a', 0xD83D, 0};
  // The first high half has no low half behind it and is replaced; the second must still pair up
  // and give the four bytes of U+1F600.
  const char16_t twoHighs[] = {0xD83D, 0xD83D, 0xDE00, 0};
  for (auto convert : {&toUtf8, &utf16ToUtf8}) {
    // The literal is split because a hex escape takes in all hex digits that follow, and the A
    // would become part of it.
    EXPECT_EQ(convert(highThenLetter),
              "\xEF\xBF\xBD"
              "A");
    EXPECT_EQ(convert(loneLow),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(convert(highAtEnd), "a\xEF\xBF\xBD");
    EXPECT_EQ(convert(twoHighs), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
  }
}

TEST(UtfTest, InvalidUtf8NeverFailsAndNeverSwallowsValidBytes) {
  EXPECT_EQ(utf8ToUtf16(""), u"");
  EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong "/"
  // The three bytes are a valid beginning and share one replacement, whereas bytes that can never
  // start or continue a sequence get one each, as in the cases around this one.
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
  const Case cases[] = {
      {u"a\u00E9", 2, u"a", true},     {u"a\u00E9", 3, u"a\u00E9", false},         {u"\u20AC", 2, u"", true},
      {u"x\U0001F600", 4, u"x", true}, {u"x\U0001F600", 5, u"x\U0001F600", false}, {u"", 0, u"", false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a flag that is never written fails, even
    // where nothing was shortened.
    bool shortened = !c.shortened;
    EXPECT_EQ(prefixWithinUtf8Bytes(c.text, c.budget, shortened), c.prefix)
        << toUtf8(c.text) << " " << c.budget;
    EXPECT_EQ(shortened, c.shortened) << toUtf8(c.text) << " " << c.budget;
  }
}

}  // namespace
}  // namespace qv

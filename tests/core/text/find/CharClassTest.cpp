/*
 * Fixes the exact membership of the character classes and the behaviour of the trims built around
 * such sets. Blank sets run against one shared probe, the other classes mostly against the
 * neighbours just outside their ranges, where an off-by-one would show. Non-ASCII look-alikes such
 * as fullwidth digits check that a class stays ASCII.
 */
#include "core/text/find/CharClass.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Each blank set by its members among a fixed probe; the sets differ on purpose and must stay apart.
TEST(CharClassTest, EachBlankSetHoldsExactlyItsCharacters) {
  // The escape takes exactly four digits, so the tail is U+001F, then 'a', then '0': three units
  // that belong to none of the sets.
  const std::u16string probe = u" \t\n\v\f\r\u00A0\u2028\u3000\u001Fa0";
  struct Case {
    const char* name;
    // The lambdas below capture nothing and so convert to this plain pointer.
    bool (*test)(char16_t);
    std::u16string members;
  };
  const Case cases[] = {
      {"isSpaceOrTab", [](char16_t c) { return isSpaceOrTab(c); }, u" \t"},
      {"isSpaceTabOrCr", [](char16_t c) { return isSpaceTabOrCr(c); }, u" \t\r"},
      {"isJsonSpace", [](char16_t c) { return isJsonSpace(c); }, u" \t\n\r"},
      {"isAsciiSpace", [](char16_t c) { return isAsciiSpace(c); }, u" \t\n\v\f\r"},
      {"isBlankChar", [](char16_t c) { return isBlankChar(c); }, u" \t\n\r\u00A0"},
      {"isUnicodeSpace", [](char16_t c) { return isUnicodeSpace(c); }, u" \t\n\v\f\r\u00A0\u2028\u3000"},
      {"isUnicodeWhiteSpace", [](char16_t c) { return isUnicodeWhiteSpace(c); },
       u" \t\n\v\f\r\u00A0\u2028\u3000"},
  };
  for (const auto& c : cases) {
    for (const char16_t unit : probe) {
      // Tested in both directions: a missing member fails, and so does an extra one.
      EXPECT_EQ(c.test(unit), c.members.find(unit) != std::u16string::npos)
          << c.name << " of U+" << std::hex << static_cast<int>(unit);
    }
  }
}

TEST(CharClassTest, IdentifiersAreAsciiWordsThatDoNotStartWithADigit) {
  struct Case {
    std::u16string_view text;
    bool identifier;
  };
  constexpr Case kCases[] = {
      {u"_a1", true},  {u"a", true}, {u"_", true},          {u"Field_2", true}, {u"1abc", false},
      {u"a-b", false}, {u"", false}, {u"caf\u00E9", false}, {u"a b", false},    {u"\u00E9t", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(isIdentifier(c.text), c.identifier) << toUtf8(c.text);
}

TEST(CharClassTest, TokenBoundariesAreExactlyNineCharacters) {
  const std::u16string_view members = u"-._ #()[]";
  for (char16_t c = 0; c < 0x80; ++c)
    EXPECT_EQ(isTokenBoundaryChar(c), members.find(c) != std::u16string_view::npos) << static_cast<int>(c);
  // Braces and slash are left out on purpose here: they may look like boundaries but do not count,
  // and neither do a tab or a no-break space, although the blank does.
  for (const char16_t outside : {u'{', u'}', u'/', u'\t', u'a', u'0', u'\u00A0'})
    EXPECT_FALSE(isTokenBoundaryChar(outside)) << static_cast<int>(outside);
}

TEST(CharClassTest, DigitsLettersAndControls) {
  EXPECT_TRUE(isAsciiDigit(u'0') && isAsciiDigit(u'9'));
  // '/' and ':' are the units right before '0' and right after '9'.
  EXPECT_FALSE(isAsciiDigit(u'/') || isAsciiDigit(u':') || isAsciiDigit(u'\uFF11'));  // fullwidth 1
  EXPECT_TRUE(isAsciiLetter(u'a') && isAsciiLetter(u'Z'));
  // '@' comes right before 'A' and '[' right after 'Z'.
  EXPECT_FALSE(isAsciiLetter(u'@') || isAsciiLetter(u'[') || isAsciiLetter(u'\u00E9'));
  const struct {
    char16_t c;
    int value;
  } hex[] = {{u'0', 0},  {u'9', 9},  {u'a', 10}, {u'F', 15},
             {u'g', -1}, {u'G', -1}, {u'/', -1}, {u'\uFF21', -1}};
  for (const auto& h : hex) {
    EXPECT_EQ(hexDigitValue(h.c), h.value) << static_cast<int>(h.c);
    // The two functions must agree, and the value 0 counts as a digit: -1 alone means none.
    EXPECT_EQ(isHexDigit(h.c), h.value >= 0) << static_cast<int>(h.c);
  }
  EXPECT_TRUE(isControl(0) && isControl(0x1F) && isControl(0x7F));
  // 0x80 is a control character in Unicode, but this class ends with the ASCII ones.
  EXPECT_FALSE(isControl(u' ') || isControl(0x80) || isControl(0x2028));
  // The surrogate ranges touch: 0xDBFF is the last high half and 0xDC00 the first low one, so a
  // wrong bound would put a unit in both ranges or in neither.
  EXPECT_TRUE(isHighSurrogate(0xD800) && isHighSurrogate(0xDBFF) && !isHighSurrogate(0xDC00));
  EXPECT_TRUE(isLowSurrogate(0xDC00) && isLowSurrogate(0xDFFF) && !isLowSurrogate(0xDBFF));
}

TEST(CharClassTest, DigitsOfLengthKeepsBothBounds) {
  // The minimum itself is allowed. One digit in excess of the maximum fails, and an empty text
  // passes when the minimum is 0.
  EXPECT_TRUE(isDigitsOfLength(u"0123", 4, 8));
  EXPECT_FALSE(isDigitsOfLength(u"123", 4, 8));
  EXPECT_FALSE(isDigitsOfLength(u"123456789", 4, 8));
  EXPECT_FALSE(isDigitsOfLength(u"12a4", 4, 8));
  EXPECT_TRUE(isDigitsOfLength(u"", 0, 2));
  EXPECT_FALSE(isDigitsOfLength(u"", 1, 2));
}

TEST(CharClassTest, TrimsDropOnlyTheirSetAtBothEnds) {
  EXPECT_EQ(trimSpaceTabOrCr(u" \t a b \r"), u"a b");
  // A line feed is not in this set, so it stays and also shields nothing behind it from being
  // kept.
  EXPECT_EQ(trimSpaceTabOrCr(u"\na\n"), u"\na\n");
  EXPECT_EQ(trimAsciiSpace(u"\v\f a \n"), u"a");
  // The no-break space stays in the ASCII trim, while trimWhitespace on the next line drops it.
  EXPECT_EQ(trimAsciiSpace(u"\u00A0a"), u"\u00A0a");
  EXPECT_EQ(trimWhitespace(u"\u00A0\r\n a b \t"), u"a b");
  EXPECT_EQ(trimUnicodeSpace(u"\u3000a\u2028"), u"a");
  EXPECT_EQ(trimUnicodeWhiteSpace(u"\u00A0 a "), u"a");
  EXPECT_EQ(trimAsciiSpace(u"   "), u"");
  EXPECT_EQ(trimIf(u"[a]", [](char16_t c) { return c == u'[' || c == u']'; }), u"a");
}

}  // namespace
}  // namespace qv

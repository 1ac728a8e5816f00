/*
 * Checks how many columns a code point takes and how code points are read out of UTF-16 text. The
 * first test gives displayColumns single code points with packed widths; the second reads whole
 * and broken surrogate pairs with codePointAt.
 */
#include "formats/record/DisplayColumns.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Packs the wide width into the low byte and the emoji width into the high one: widths(3, 1) is 3
// | 256 = 259.
constexpr std::uint16_t widths(int wide, int emoji) {
  return static_cast<std::uint16_t>(wide | (emoji << 8));
}

TEST(DisplayColumns, ColumnsByCharacterClass) {
  struct Case {
    char32_t codePoint;
    std::uint16_t widths;
    int columns;
  };
  const Case cases[] = {
      {U'A', widths(2, 2), 1},    {0x0301, widths(2, 2), 0},  {0x200D, widths(2, 2), 0},
      {0x4E2D, widths(2, 2), 2},  {0x4E2D, widths(3, 1), 3},  {0x1F600, widths(2, 2), 2},
      {0x1F600, widths(2, 1), 1}, {0x1F3FB, widths(2, 2), 0}, {0x1F3FB, widths(2, 5), 0},
      {0x3040, widths(2, 2), 1},  // between the two wide ranges
      {0x303E, widths(2, 2), 2},  {0x3041, widths(2, 2), 2},  {0xAC00, widths(2, 2), 2},
      {0xD7A4, widths(2, 2), 1},  {0x20000, widths(2, 2), 2}, {0xE0100, widths(2, 2), 0},
      {0x00E9, widths(2, 2), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displayColumns(c.codePoint, c.widths), c.columns)
        << std::hex << static_cast<std::uint32_t>(c.codePoint);
  }
}

TEST(DisplayColumns, CodePointsJoinOnlyWholeSurrogatePairs) {
  // Units 0 to 5 are a, D83D, DE00, D83D, z, DE00. The z also ends the hex escape before it,
  // because it is no hex digit.
  std::u16string_view text = u"a\U0001F600\xD83Dz\xDE00";
  EXPECT_EQ(codePointAt(text, 0).codePoint, U'a');
  CodePointAt emoji = codePointAt(text, 1);
  EXPECT_EQ(emoji.codePoint, 0x1F600u);
  EXPECT_EQ(emoji.length, 2);
  EXPECT_EQ(codePointAt(text, 2).codePoint, 0xDE00u);  // starting inside a pair gives the low unit alone
  EXPECT_EQ(codePointAt(text, 3).codePoint, 0xD83Du);  // high surrogate followed by no low one
  EXPECT_EQ(codePointAt(text, 3).length, 1);
  CodePointAt last = codePointAt(u"x\xD83D", 1);  // high surrogate at the end
  EXPECT_EQ(last.codePoint, 0xD83Du);
  EXPECT_EQ(last.length, 1);
  // Index 6 is the end of the text; length 0 tells a caller that nothing is left.
  EXPECT_EQ(codePointAt(text, text.size()).length, 0);
}

}  // namespace
}  // namespace qv

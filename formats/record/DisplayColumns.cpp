/*
 * Finds the character at an index of UTF-16 text and the grid columns it takes. A text can be
 * walked by calling codePointAt, passing the code point to displayColumns and moving on by the
 * length, which is 0 at the end.
 */
#include "formats/record/DisplayColumns.h"

#include "core/text/find/CharClass.h"

namespace qv {
namespace {

struct ColumnRange {
  char32_t first;
  char32_t last;
};

constexpr ColumnRange kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},   {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0100, 0xE01EF},
};

constexpr ColumnRange kEmoji = {0x1F000, 0x1FAFF};

constexpr ColumnRange kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Code points below this skip the tables, so a range added beneath it would have no effect.
constexpr char32_t kFirstNarrowOnly = 0x0300;

bool inRange(char32_t c, ColumnRange r) {
  return c >= r.first && c <= r.last;
}

template <std::size_t N>
bool inAny(char32_t c, const ColumnRange (&ranges)[N]) {
  for (const ColumnRange& r : ranges) {
    if (inRange(c, r)) return true;
  }
  return false;
}

}  // namespace

CodePointAt codePointAt(std::u16string_view text, std::size_t index) {
  if (index >= text.size()) return {};
  char16_t unit = text[index];
  if (isHighSurrogate(unit) && index + 1 < text.size()) {
    char16_t low = text[index + 1];
    if (isLowSurrogate(low)) {
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00), 2};
    }
  }
  return {unit, 1};
}

int displayColumns(char32_t codePoint, std::uint16_t widths) {
  if (codePoint < kFirstNarrowOnly) return 1;
  // This test precedes the emoji one because 0x1F3FB to 0x1F3FF lie in both. With widths 0x0302,
  // 0x1F600 takes 3 columns and 0x4E00 takes 2.
  if (inAny(codePoint, kZeroWidth)) return 0;
  if (inRange(codePoint, kEmoji)) return widths >> 8;
  if (inAny(codePoint, kWide)) return widths & 0xFF;
  return 1;
}

}  // namespace qv

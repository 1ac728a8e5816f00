#pragma once
// The working state of the hand-written parsers: a text and a position in it.

#include <cstdint>
#include <string_view>

namespace qv {

struct TextCursor {
  std::u16string_view text;
  std::uint64_t pos = 0;

  // The unit at the position, or 0 at or beyond the end.
  char16_t peek() const { return pos < text.size() ? text[pos] : u'\0'; }

  // Steps over `c` when it is next.
  bool expect(char16_t c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
  }

  // True when [start, start + count) lies in the text and holds only ASCII digits.
  bool digitsAt(std::uint64_t start, std::uint64_t count) const {
    if (start > text.size() || count > text.size() - start) return false;
    for (std::uint64_t i = start; i < start + count; ++i) {
      if (text[i] < u'0' || text[i] > u'9') return false;
    }
    return true;
  }
};

}  // namespace qv

#pragma once
// How many columns of the monospaced grid a character takes: combining marks none, most characters one,
// East Asian wide characters and emoji as many as the view is set to.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

struct CodePointAt {
  char32_t codePoint = 0;
  std::uint8_t length = 0;  // UTF-16 units: 2 for a surrogate pair, else 1; 0 past the end
};

// A lone surrogate is a code point of its own with length 1.
CodePointAt codePointAt(std::u16string_view text, std::size_t index);

// `widths` holds the columns of a wide East Asian character in its low byte and of an emoji in the next.
int displayColumns(char32_t codePoint, std::uint16_t widths);

}  // namespace qv

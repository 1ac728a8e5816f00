#pragma once
// Where the rows of a wrapped line begin: positions in the line's display text (tabs expanded), each row
// at most the wrap width in columns, broken after a space or punctuation in the second half of a row
// where there is one. Combining sequences and joined emoji stay on one row.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// Rebuilds `rowStarts` for a whole display text: 0 first; only that with a width of 0. `widths` holds
// the columns of a wide East Asian character in its low byte and of an emoji in the next.
void wrapRowStarts(std::u16string_view text, std::uint32_t width, std::vector<std::uint32_t>& rowStarts,
                   std::uint16_t widths);

// The same, a piece at a time, for lines too long to hold: `text` begins at a row start that lies at
// `base` in the whole text (carried over from the previous piece). Appends the row starts after it and
// gives how many units of `text` are done with; the rest is to be carried into the next call. With
// `last`, everything is done with.
std::size_t wrapRowStartsPiece(std::u16string_view text, std::uint32_t base, std::uint32_t width,
                               std::uint16_t widths, bool last, std::vector<std::uint32_t>& rowStarts);

// The row holding a display column: the last row starting at or before it, or, at a row's end, the last
// row starting before it.
std::uint32_t rowOfColumn(const std::vector<std::uint32_t>& rowStarts, std::uint32_t column, bool atRowEnd);

}  // namespace qv

#pragma once
// One line loaded for caret work: its bounds, its decoded text (or, for a line over 64 KiB, a window of
// it) with the byte offset and display column of every unit, its display text and its wrapped rows.
// Display columns count one per unit, a tab up to the next multiple of the tab width, so a display
// column is also a position in the display text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "documents/layout/RowLayoutCache.h"
#include "documents/layout/WrapRowStarts.h"
#include "sources/lines/LineScanner.h"

namespace qv {

struct LineOffsets {
  std::uint64_t start = 0;
  std::uint64_t textEnd = 0;       // before the terminator
  std::uint64_t next = 0;          // the next line's start; `textEnd` when there is no terminator
  std::uint64_t loadedEnd = 0;     // the document position after the last decoded byte
  std::uint32_t windowOffset = 0;  // where the decoded window begins, from `start`
  std::uint32_t loadedBytes = 0;
  std::u16string text;
  std::vector<std::uint32_t> offsets;  // byte offset of each unit from `start`
  std::vector<std::uint32_t> columns;  // display column of each unit, plus one for the end
  std::u16string display;              // from the first unit's column on
  bool viaLayout = false;
  std::uint32_t totalColumns = 0;
  std::vector<std::uint32_t> rowStarts;  // display columns where the rows begin; the first 0

  bool hasTerminator() const { return textEnd < next; }
  bool windowAtStart() const { return windowOffset == 0; }
  bool reachesEnd() const { return loadedEnd >= textEnd; }
  std::uint32_t firstColumn() const { return columns.empty() ? 0 : columns.front(); }
  std::uint32_t lastColumn() const { return columns.empty() ? 0 : columns.back(); }

  // The first unit whose byte is not before `position`: 0 at or before the window, the unit count at or
  // after its end.
  std::size_t unitAt(std::uint64_t position) const;
  // The document position of a unit; the loaded end past the last unit.
  std::uint64_t byteOffsetOf(std::size_t unit) const;
  // The unit at a display column: the nearer side of a tab or wide character that holds it, never the low
  // half of a surrogate pair; the unit count past the end.
  std::size_t unitAtColumn(std::uint32_t column) const;
  std::size_t backOverLowSurrogates(std::size_t unit) const;
  std::uint32_t columnOf(std::size_t unit) const;
};

enum class LineRequest : std::uint8_t { AroundStart, AroundEnd, AroundOffset, AroundColumn };

// Reads `line` into `out`: whole when it has at most 64 KiB, else the window of its row layout that the
// request asks for (`value` is the offset or the column). Row starts follow the wrap width, 0 for none.
Status loadLineOffsets(LineScanner& scanner, RowLayoutCache& layouts, const LineExtent& line,
                       LineRequest request, std::uint64_t value, std::uint32_t tabWidth,
                       std::uint32_t wrapColumns, std::uint16_t widths, LineOffsets& out);

// A control character's Control Pictures sign (DEL included); any other unit unchanged.
char16_t controlPicture(char16_t unit);

// The display text of decoded units: tabs expanded, controls shown as their Control Pictures signs;
// `columns` gets the column of every unit plus the end.
void buildDisplayText(std::u16string_view text, std::uint32_t tabWidth, std::u16string& display,
                      std::vector<std::uint32_t>& columns);

// The bytes of a line's text, less an incomplete last character where the line ends the data unterminated.
Status readLineText(LineScanner& scanner, const LineExtent& line, std::vector<std::uint8_t>& bytes);

}  // namespace qv

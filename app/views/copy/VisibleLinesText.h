#pragma once
// The text of the rows a log view shows, read from the document's bytes: a wrapped line's rows join
// into one line, every other row starts a new line after CR LF.

#include <cstdint>
#include <span>
#include <string>

#include "documents/layout/RowLayoutCache.h"
#include "documents/rows/VisibleRow.h"
#include "sources/lines/LineScanner.h"

namespace qv {

// Of one row, at most this many characters.
inline constexpr std::size_t kVisibleRowMaxChars = 4'194'304;

// With `wrapped`, a row is the piece of its line between its first display column and the next row's;
// without, the whole line. Control characters show as their Control Pictures signs; a row whose bytes
// cannot be read gives the text it shows.
std::u16string visibleLinesText(LineScanner& scanner, RowLayoutCache& layouts,
                                std::span<const VisibleRow> rows, bool wrapped, std::uint32_t tabWidth);

}  // namespace qv

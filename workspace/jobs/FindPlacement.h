#pragma once
// Where a find in a view starts and how far the view scrolls to show what it found, from what the view's
// text navigator lists: pure arithmetic over byte positions and display rows, so that the view (which
// alone knows its rows) and the tests agree on it.

#include <cstdint>
#include <optional>

namespace qv {

// The lines the view shows from its top: the start of the first listed line and the end of the last.
struct VisiblePage {
  std::uint64_t firstLineStart = 0;
  std::uint64_t lastLineEnd = 0;
};

// The start of a find whose view has no current match under its caret: the caret while it lies on the
// visible page or at the very end of the data, else the page's first line; the view's top when the
// navigator could list no line.
std::uint64_t findStartOnPage(std::uint64_t caret, const std::optional<VisiblePage>& page, std::uint64_t top,
                              std::uint64_t knownSize);

// The top row that reveals a match on row `matchRow` (rows as displayed, wrapped rows included): none
// when the match already shows on the page that starts at `topRow`; otherwise a third of a page above
// it, never below the top of the last full page (`lastPageTopRow`).
std::optional<std::uint64_t> revealTopRow(std::uint64_t matchRow, std::uint64_t topRow,
                                          std::uint32_t rowsPerPage, std::uint64_t lastPageTopRow);

}  // namespace qv

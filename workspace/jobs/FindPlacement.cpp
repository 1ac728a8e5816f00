/*
 * Works out start positions and scroll targets for a find from plain numbers.
 */
#include "workspace/jobs/FindPlacement.h"

#include <algorithm>

namespace qv {

std::uint64_t findStartOnPage(std::uint64_t caret, const std::optional<VisiblePage>& page, std::uint64_t top,
                              std::uint64_t knownSize) {
  if (!page) return top;
  const bool onPage = caret >= page->firstLineStart && caret < page->lastLineEnd;
  return onPage || caret == knownSize ? caret : page->firstLineStart;
}

std::optional<std::uint64_t> revealTopRow(std::uint64_t matchRow, std::uint64_t topRow,
                                          std::uint32_t rowsPerPage, std::uint64_t lastPageTopRow) {
  if (matchRow >= topRow && matchRow - topRow < rowsPerPage) return std::nullopt;
  // With 30 rows a page, a hidden match on row 100 gives top 90, or 80 if the last page starts
  // there; row 5 gives 0.
  const std::uint64_t above = rowsPerPage / 3;
  const std::uint64_t top = matchRow > above ? matchRow - above : 0;
  return std::min(top, lastPageTopRow);
}

}  // namespace qv

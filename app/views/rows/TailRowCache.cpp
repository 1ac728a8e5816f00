/*
 * Exchanges whole frames and clears one for the next build, with the values a frame of empty data
 * keeps.
 */
#include "app/views/rows/TailRowCache.h"

#include <utility>

namespace qv::app {

void TailRowCache::swap(TailRowCache& other) noexcept {
  std::swap(*this, other);
}

void TailRowCache::resetFrame(std::uint64_t documentGeneration) {
  // Rows are not erased, so those at index count and above are leftovers and must not be read.
  count = 0;
  maxTextLength = 0;
  maxLineNumber = 0;
  numbersPending = false;
  followsScroll = false;
  topFraction = 0;
  visibleFraction = 1;
  generation = documentGeneration;
  caretRow = 0;
  caretFound = false;
  caretLineNumber = 0;
  caretLineNumberKnown = false;
  caretColumn = 0;
  bandFirstRow = bandLastRow = 0;
  targetRow = 0;
  targetFound = false;
  targetLineNumber = 0;
  targetLineNumberKnown = false;
  targetStartColumn = targetEndColumn = 0;
}

}  // namespace qv::app

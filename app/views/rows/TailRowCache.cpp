#include "app/views/rows/TailRowCache.h"

#include <utility>

namespace qv {

void VisibleRow::clear() {
  text.clear();
  styles.clear();
  highlights.clear();
  lineStart = lineEnd = nextLine = 0;
  lineNumber = 0;
  lineNumberKnown = false;
  observedAt = 0;
  observedAtKnown = false;
  continuation = false;
  startChar = 0;
  hasMore = false;
  startColumn = 0;
}

namespace app {

VisibleRow& TailRowCache::append() {
  if (count < rows.size()) {
    VisibleRow& row = rows[count++];
    row.clear();
    return row;
  }
  ++count;
  return rows.emplace_back();
}

void TailRowCache::swap(TailRowCache& other) noexcept {
  std::swap(*this, other);
}

void TailRowCache::resetFrame(std::uint64_t documentGeneration) {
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

}  // namespace app
}  // namespace qv

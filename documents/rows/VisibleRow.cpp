/*
 * Resets rows for reuse and compares them for repainting. A field that clear misses would carry
 * its value into the next frame.
 */
#include "documents/rows/VisibleRow.h"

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

// A number or time counts only when known, so leftover values behind a false flag make no
// difference; lineEnd, nextLine and hasMore are not compared.
bool VisibleRow::looksLike(const VisibleRow& other) const {
  return lineStart == other.lineStart && startChar == other.startChar && startColumn == other.startColumn &&
         continuation == other.continuation && lineNumberKnown == other.lineNumberKnown &&
         (!lineNumberKnown || lineNumber == other.lineNumber) && observedAtKnown == other.observedAtKnown &&
         (!observedAtKnown || observedAt == other.observedAt) && text == other.text &&
         styles == other.styles && highlights == other.highlights;
}

}  // namespace qv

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

}  // namespace qv

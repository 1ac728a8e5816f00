/*
 * Hands out the cached rows, emptied once the scanner's shrink count has moved.
 */
#include "documents/rows/RowCache.h"

namespace qv {

std::vector<RowEntry>& RowCache::rows(const LineScanner& scanner) {
  if (scanner.shrinkCount() != seenShrinks_) {
    rows_.clear();
    seenShrinks_ = scanner.shrinkCount();
  }
  return rows_;
}

}  // namespace qv

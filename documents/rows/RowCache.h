#pragma once
// The rows that long lines wrap into, kept by the views' line wrapping for one line scanner. The
// rows were computed from the scanner's data, so they are dropped whenever that data shrank.

#include <cstdint>
#include <vector>

#include "sources/lines/LineScanner.h"

namespace qv {

struct RowEntry {
  std::uint64_t lineStart = 0;
  std::uint32_t rowStart = 0;  // units into the line
  std::uint32_t rowLength = 0;
};
static_assert(sizeof(RowEntry) == 16);

class RowCache {
 public:
  // The rows for `scanner`, emptied first when its data shrank since the cache last looked.
  std::vector<RowEntry>& rows(const LineScanner& scanner);

 private:
  std::vector<RowEntry> rows_;
  std::uint64_t seenShrinks_ = 0;
};

}  // namespace qv

#pragma once
// The rows that long lines wrap into, kept by the views' line wrapping and owned by a line scanner.

#include <cstdint>
#include <vector>

namespace qv {

struct RowEntry {
  std::uint64_t lineStart = 0;
  std::uint32_t rowStart = 0;  // units into the line
  std::uint32_t rowLength = 0;
};
static_assert(sizeof(RowEntry) == 16);

struct RowCache {
  std::vector<RowEntry> rows;  // emptied by the scanner whenever its data shrinks
};

}  // namespace qv

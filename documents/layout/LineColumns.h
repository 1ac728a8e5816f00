#pragma once
// Positions within one line by display column and by word, for clicks and double-clicks. Lines of more
// than 64 KiB are measured through their row layout, so only the stretch around the target is decoded.

#include <cstdint>

#include "core/base/Result.h"
#include "documents/layout/RowLayoutCache.h"
#include "sources/lines/LineScanner.h"

namespace qv {

struct ByteRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The byte position at a display column of `line`: the nearer side of a tab that holds the column,
// never inside a surrogate pair, the line's end past its last column.
Result<std::uint64_t> positionAtColumn(LineScanner& scanner, RowLayoutCache& layouts, const LineExtent& line,
                                       std::uint32_t column, std::uint32_t tabWidth);

// The run of word characters (letters, digits, "_", "-", "." and everything above U+007F) that holds the
// position, or the one character there when it is none; an empty range at the start of an empty line.
Result<ByteRange> wordAt(LineScanner& scanner, RowLayoutCache& layouts, std::uint64_t position,
                         std::uint32_t tabWidth);

}  // namespace qv

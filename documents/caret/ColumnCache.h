#pragma once
// What the caret's column is counted from: the code points between a line's start and one of its
// pieces, so that the next caret position on the same long line is counted from there. It also remembers
// the piece whose walk back gave up at the walking limit: until the column job answers, or the cache holds
// another start, a caret moved within that piece is not walked back again for the same answer.

#include <cstdint>

namespace qv {

struct ColumnCache {
  bool valid = false;
  std::uint64_t position = 0;   // the start of a piece of a line
  std::uint64_t lineStart = 0;  // the start of the physical line that piece belongs to
  std::uint64_t codePointsBefore = 0;
  std::uint64_t generation = 0;
  bool walkGaveUp = false;
  std::uint64_t gaveUpAt = 0;  // the piece start the walk began from
};

}  // namespace qv

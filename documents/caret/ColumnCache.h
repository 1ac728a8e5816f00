#pragma once
// What the caret's column is counted from: the code points between a line's start and one of its
// pieces, so that the next caret position on the same long line is counted from there. It also keeps what
// a walk back that gave up at the walking limit learnt, so that until the column job answers (or the
// cache holds another start) a caret moved over the same long line is not walked back again for the same
// answer.

#include <cstdint>

namespace qv {

struct ColumnCache {
  bool valid = false;
  std::uint64_t position = 0;   // the start of a piece of a line
  std::uint64_t lineStart = 0;  // the start of the physical line that piece belongs to
  std::uint64_t codePointsBefore = 0;
  std::uint64_t generation = 0;
  // The pieces from `walkLow` to `walkHigh` lie in one line that starts before `walkLow`, and a walk from
  // `walkGivesUpFrom` or a later piece of them gives up.
  bool walkGaveUp = false;
  std::uint64_t walkLow = 0;
  std::uint64_t walkHigh = 0;
  std::uint64_t walkGivesUpFrom = 0;
};

}  // namespace qv

#pragma once
// One row a document view shows, as the copy of visible lines reads it.

#include <cstdint>
#include <string>

namespace qv {

struct VisibleLine {
  std::u16string text;          // what the row paints
  std::uint64_t byteBegin = 0;  // the document bytes the row covers, when coversByteRange
  std::uint64_t byteEnd = 0;
  bool continuation = false;     // continues the previous row (a wrapped line)
  bool coversByteRange = false;  // its text is better taken from the document than from the painting
};

}  // namespace qv

#pragma once
// Splits one line of delimited text into columns. The buffer is reused from line to line (one per
// thread), so that splitting allocates nothing in the steady state.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "formats/families/DelimiterSpec.h"

namespace qv {

struct SplitColumn {
  std::uint32_t begin = 0;  // at the opening quote of a quoted column
  std::uint32_t end = 0;    // the delimiter that ends the column, or the line's length
  std::uint32_t innerBegin = 0;
  std::uint32_t innerEnd = 0;
  bool quoted = false;
  bool unescaped = false;    // doubled quotes or backslash escapes were resolved into `text`
  std::u16string_view text;  // the resolved text when `unescaped`
};

struct SplitBuffer {
  std::vector<SplitColumn> columns;
  std::size_t totalColumns = 0;  // of the whole line, also when splitting stopped early
  bool unterminatedQuote = false;
  std::size_t unterminatedColumn = 0;
  bool strayText = false;  // text between a closing quote and the next delimiter
  std::size_t strayColumn = 0;
  std::deque<std::u16string> pool;  // resolved texts; a deque, so that growing it moves none
  std::size_t poolUsed = 0;

  // The column's text: the resolved text, or its inner range of `line`.
  std::u16string_view columnText(std::u16string_view line, std::size_t index) const;
};

// Splits `line` with the delimiter, quote and escape of `separators` (its header plays no part). With
// `expectedColumns` of 0 or more, stops after that many columns when no quote can hide a delimiter.
void splitDelimited(std::u16string_view line, const DelimiterSpec& separators, SplitBuffer& buffer,
                    int expectedColumns = -1);

// The calling thread's buffer; its columns are valid until the thread's next split into it.
SplitBuffer& threadSplitBuffer();

}  // namespace qv

#pragma once
// One row of text on screen, as the line renderer paints it; rows are kept and reused between frames.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/colouring/StyleSpan.h"

namespace qv {

// A background behind a range of a row: kind 0 the selection, 1 to 5 the other highlights.
struct HighlightSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint8_t kind = 0;

  friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};

inline constexpr std::uint8_t kSelectionHighlight = 0;
inline constexpr std::uint8_t kSearchHighlight = 1;

struct VisibleRow {
  std::uint64_t lineStart = 0;
  std::uint64_t lineEnd = 0;  // the end of the line's text, before its terminator
  std::uint64_t nextLine = 0;
  std::u16string text;  // display text of this row
  std::vector<StyleSpan> styles;
  std::vector<HighlightSpan> highlights;
  std::uint64_t lineNumber = 0;
  bool lineNumberKnown = false;
  std::int64_t observedAt = 0;  // 100-ns ticks, UTC
  bool observedAtKnown = false;
  bool continuation = false;      // the row does not begin its line
  std::uint32_t startChar = 0;    // of the row's first character in the line's display text
  bool hasMore = false;           // another row of the same line follows
  std::uint32_t startColumn = 0;  // where the text begins, for windows of very long lines

  // Empties the row for reuse; the storage of its text and spans stays.
  void clear();
  // Whether the two rows paint alike: the same piece of the same line, with the same text, colours,
  // highlights and gutter.
  bool looksLike(const VisibleRow& other) const;
};

}  // namespace qv

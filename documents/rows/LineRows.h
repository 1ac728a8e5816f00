#pragma once
// Turning one line's display text into the rows of a frame: the row windows of a wrapped line, the
// highlight and colour spans cut to each row, and where the caret and a reveal target land. The log
// view's row builder uses it for short lines, the session's long-line rows for lines laid out in pieces.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/rows/RowFrame.h"
#include "formats/colouring/StyleSpan.h"
#include "sources/lines/LineScanner.h"

namespace qv {

// Document bytes shown with a background: the selection, the search highlight, the marked range.
struct RowHighlightRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint8_t kind = 0;
};

// The caret's and a reveal target's display columns on the line, when they lie on it.
struct LineRowMarks {
  std::optional<std::uint32_t> caretColumn;
  bool caretAffinity = false;  // at the end of a wrapped row rather than the start of the next
  std::optional<std::uint32_t> targetStart;
  std::uint32_t targetEnd = 0;
};

// One line's display text and its rows: `text` begins at display column `textColumn` of the line.
struct LineRowText {
  const std::vector<std::uint32_t>& rowStarts;  // the first 0
  std::uint32_t totalColumns = 0;
  std::u16string_view text;
  std::uint32_t textColumn = 0;
  const std::vector<StyleSpan>& styles;
  const std::vector<HighlightSpan>& highlights;
};

// Column spans of the ranges on `line`: from the column of the range's start to that of its end, one
// column more where the range takes the line's terminator; never empty. Ranges off the line are skipped.
void lineHighlightSpans(const LineExtent& line, std::span<const RowHighlightRange> ranges,
                        const std::function<std::uint32_t(std::uint64_t)>& column,
                        std::vector<HighlightSpan>& out);

// Appends the rows of the line from row `firstRow` (clamped to the last) while the frame holds fewer
// than `maxRows`; `head` gives the line's offsets, number, observation time and continuation.
void emitLineRows(const VisibleRow& head, const LineRowText& line, const LineRowMarks& marks,
                  std::uint32_t firstRow, std::uint64_t maxRows, RowFrame& frame);

// A new row of the line `head` describes: its offsets and number.
VisibleRow& appendRowOf(const VisibleRow& head, RowFrame& frame);

// Field separators of SOH-separated formats shown as "|" (the control and its Control Pictures sign).
void showSeparatorsAsBars(std::u16string& text);

// Spans cut to [from, to) and shifted to `from`; with `open`, spans reaching `to` are not cut there, so a
// selected line break stays visible.
template <typename Span>
void clipRowSpans(const std::vector<Span>& spans, std::uint32_t from, std::uint32_t to, bool open,
                  std::vector<Span>& out) {
  for (Span span : spans) {
    if (span.end <= from || (span.start >= to && !(open && span.start >= from))) continue;
    span.start = std::max(span.start, from) - from;
    span.end = (open ? span.end : std::min(span.end, to)) - from;
    if (span.end > span.start) out.push_back(span);
  }
}

}  // namespace qv

/*
 * Builds the rows of a RowFrame from one line's display text. lineHighlightSpans turns byte ranges
 * into column spans over the whole line; emitLineRows walks the row starts, appends a row for each
 * and cuts text, styles and highlights to that row's columns, noting in the frame where the caret
 * and target fell. Columns count from the line's start until emitLineRows shifts them to the
 * row's.
 */
#include "documents/rows/LineRows.h"

#include "documents/layout/WrapRowStarts.h"
#include "documents/records/LineAround.h"

namespace qv {

namespace {

constexpr char16_t kRowSoh = 0x0001;
constexpr char16_t kRowSohPicture = 0x2401;

// One range's span on the line; nothing for an empty range or one off the line.
void addHighlight(const LineExtent& line, const RowHighlightRange& range,
                  const std::function<std::uint32_t(std::uint64_t)>& column,
                  std::vector<HighlightSpan>& out) {
  if (range.begin >= range.end || range.end <= line.start || range.begin >= line.nextStart) return;
  const std::uint32_t first = column(std::max(range.begin, line.start));
  std::uint32_t last = column(std::min(range.end, line.contentEnd));
  // With text in bytes 100 to 110, a two-byte terminator and one column per byte, the range 105 to
  // 112 gives columns 5 to 11.
  if (range.end > line.contentEnd && hasTerminator(line)) ++last;  // the line break shows as a column
  if (last <= first) last = first + 1;
  out.push_back({first, last, range.kind});
}

}  // namespace

void lineHighlightSpans(const LineExtent& line, std::span<const RowHighlightRange> ranges,
                        const std::function<std::uint32_t(std::uint64_t)>& column,
                        std::vector<HighlightSpan>& out) {
  out.clear();
  for (const RowHighlightRange& range : ranges) addHighlight(line, range, column, out);
}

VisibleRow& appendRowOf(const VisibleRow& head, RowFrame& frame) {
  // `head` must not be a row of this frame: append may clear it or move the rows.
  VisibleRow& row = frame.append();
  row.lineStart = head.lineStart;
  row.lineEnd = head.lineEnd;
  row.nextLine = head.nextLine;
  row.lineNumber = head.lineNumber;
  row.lineNumberKnown = head.lineNumberKnown;
  return row;
}

void emitLineRows(const VisibleRow& head, const LineRowText& line, const LineRowMarks& marks,
                  std::uint32_t firstRow, std::uint64_t maxRows, RowFrame& frame) {
  const std::vector<std::uint32_t>& rowStarts = line.rowStarts;
  const auto rowCount = static_cast<std::uint32_t>(rowStarts.size());
  if (rowCount == 0) return;
  // UINT32_MAX matches no row index, so an unset mark is found nowhere.
  const std::uint32_t caretRow =
      marks.caretColumn ? rowOfColumn(rowStarts, *marks.caretColumn, marks.caretAffinity) : UINT32_MAX;
  const std::uint32_t targetRow =
      marks.targetStart ? rowOfColumn(rowStarts, *marks.targetStart, false) : UINT32_MAX;
  const auto textSize = static_cast<std::uint32_t>(line.text.size());
  for (std::uint32_t r = std::min(firstRow, rowCount - 1); r < rowCount && frame.count < maxRows; ++r) {
    const bool last = r + 1 == rowCount;
    const std::uint32_t from = rowStarts[r];
    const std::uint32_t to = last ? line.totalColumns : rowStarts[r + 1];
    VisibleRow& row = appendRowOf(head, frame);
    row.continuation = head.continuation || r > 0;
    row.hasMore = !last;
    row.startChar = from;
    if (r == 0) {
      row.observedAt = head.observedAt;
      row.observedAtKnown = head.observedAtKnown;
    }
    // Both differences stop at 0 where the row begins before the text: with textColumn 100 and 50
    // characters, the row 80 to 120 takes characters 0 to 20.
    const std::uint32_t textFrom = std::min(from - std::min(from, line.textColumn), textSize);
    const std::uint32_t textTo = std::min(to - std::min(to, line.textColumn), textSize);
    row.text.assign(line.text.substr(textFrom, textTo - std::min(textTo, textFrom)));
    clipRowSpans(line.styles, from, to, false, row.styles);
    // Only the last row is left open at its end, where the column of a selected line break lies.
    clipRowSpans(line.highlights, from, to, last, row.highlights);
    if (r == caretRow) {
      frame.caretFound = true;
      frame.caretRow = frame.count - 1;
      frame.caretColumn = *marks.caretColumn - from;
    }
    if (r == targetRow) {
      frame.targetFound = true;
      frame.targetRow = frame.count - 1;
      frame.targetStartColumn = *marks.targetStart - from;
      // A target running past this row is marked up to the row's end only.
      frame.targetEndColumn = std::min(marks.targetEnd, to) - from;
    }
    frame.maxTextLength = std::max(frame.maxTextLength, static_cast<std::uint32_t>(row.text.size()));
  }
}

void showSeparatorsAsBars(std::u16string& text) {
  std::replace(text.begin(), text.end(), kRowSoh, u'|');
  std::replace(text.begin(), text.end(), kRowSohPicture, u'|');
}

}  // namespace qv

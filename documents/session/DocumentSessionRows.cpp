/*
 * Turns one long line into view rows while decoding only the columns that will be shown. The
 * session's overload lends its scanner, layout cache and segment buffer to the second one, which
 * works on whatever readers it is given. That one first converts caret, reveal range and
 * highlights from byte offsets to columns, then either emits wrapped rows or appends a single row
 * cut out at the horizontal scroll position. Rows are added to the caller's frame up to the view's
 * maximum, and an error in the column conversion returns before the frame is touched.
 */
#include "documents/session/DocumentSession.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::uint32_t kLongRowScrollLead = 8;    // columns shown left of the scroll column
constexpr std::uint32_t kLongRowWindowSlack = 16;  // columns beyond the view's width decoded with it
constexpr std::uint32_t kLongRowUnknownWidth = 512;

}  // namespace

Status DocumentSession::buildLongLineRows(const LongLineView& view, std::uint32_t rowIndex,
                                          const LineExtent& line, RowFrame& rows) {
  return buildLongLineRows({*scanner_, rowLayouts_, rowSegment_}, view, rowIndex, line, rows);
}

Status DocumentSession::buildLongLineRows(const LongLineReaders& readers, const LongLineView& view,
                                          std::uint32_t rowIndex, const LineExtent& line, RowFrame& rows) {
  LineScanner& scanner = readers.scanner;
  auto got = readers.layouts.get(scanner, line, view.tabWidth, view.wrap);
  if (!got) return got.error();
  const RowLayout& layout = **got;
  // The lambda has to return a number, so it parks its error here and yields 0; the check after
  // the highlights discards such columns before they are used.
  Status failed = ok();
  auto column = [&](std::uint64_t position) -> std::uint32_t {
    auto at = layout.columnOfOffset(scanner, position);
    if (!at) {
      failed = at.error();
      return 0;
    }
    return *at;
  };
  LineRowMarks marks;
  marks.caretAffinity = view.caretAffinity;
  if (view.caret) marks.caretColumn = column(*view.caret);
  if (view.revealStart) {
    marks.targetStart = column(*view.revealStart);
    // A reveal range running past this line is cut at its content end, and the max keeps the
    // target from ending before it starts.
    marks.targetEnd = std::max(*marks.targetStart, column(std::min(view.revealEnd, line.contentEnd)));
  }
  std::vector<HighlightSpan> highlights;
  lineHighlightSpans(line, view.highlights, column, highlights);
  if (!failed) return failed;
  RowSegment& segment = readers.segment;

  if (view.wrap.columns > 0) {
    // An empty rowStarts stands for a single row at column 0, so rowCount is at least 1 and
    // rowCount - 1 cannot wrap.
    const std::vector<std::uint32_t> oneRow{0};
    const std::vector<std::uint32_t>& rowStarts = layout.rowStarts.empty() ? oneRow : layout.rowStarts;
    const auto rowCount = static_cast<std::uint32_t>(rowStarts.size());
    const std::uint32_t firstRow = std::min(rowIndex, rowCount - 1);
    const std::uint64_t room = view.maxRows - std::min(view.maxRows, rows.count);
    // Only the columns of the rows that fit are decoded, once for all of them.
    const auto lastRow = static_cast<std::uint32_t>(std::min<std::uint64_t>(rowCount, firstRow + room));
    const std::uint32_t from = rowStarts[firstRow];
    // With row starts 0, 80, 160 and 200 columns, firstRow 1 and room for one row decode columns
    // 80 to 160; with room for five, lastRow is 3 and decoding runs to 200.
    const std::uint32_t to = lastRow >= rowCount ? layout.columns : rowStarts[lastRow];
    if (const Status read = layout.segmentForColumns(scanner, from, std::max(to, from + 1), segment); !read)
      return read;
    if (view.separatorsAsBars) showSeparatorsAsBars(segment.expanded);
    const std::vector<StyleSpan> noStyles;
    emitLineRows(view.head,
                 {rowStarts, layout.columns, segment.expanded, segment.startColumn, noStyles, highlights},
                 marks, firstRow, view.maxRows, rows);
    return ok();
  }

  if (rows.count >= view.maxRows) return ok();
  // Scroll column 100 starts the row at 92, while 8 or less starts it at 0, which also avoids
  // unsigned wrap.
  const std::uint32_t first =
      std::min(view.hScroll < kLongRowScrollLead + 1 ? 0 : view.hScroll - kLongRowScrollLead, layout.columns);
  const std::uint32_t width =
      view.visibleColumns > 0 ? view.visibleColumns + kLongRowWindowSlack : kLongRowUnknownWidth;
  // Added in 64 bits so that a large scroll column cannot overflow. From 92 with 120 visible
  // columns the width is 136 and the row ends at 228, or at the line's end if that comes first.
  const auto last =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{first} + width, layout.columns));
  if (const Status read = layout.segmentForColumns(scanner, first, std::max(last, first + 1), segment); !read)
    return read;
  if (view.separatorsAsBars) showSeparatorsAsBars(segment.expanded);
  VisibleRow& row = appendRowOf(view.head, rows);
  row.continuation = view.head.continuation;
  row.observedAt = view.head.observedAt;
  row.observedAtKnown = view.head.observedAtKnown;
  row.startColumn = first;
  // The segment may begin before the wanted column: if it starts at 90 and first is 92, two
  // characters are skipped. Limiting the offset to the text's size keeps substr from throwing.
  const std::size_t offset =
      std::min<std::size_t>(first - std::min(first, segment.startColumn), segment.expanded.size());
  row.text.assign(std::u16string_view(segment.expanded).substr(offset, last - first));
  const bool reachesEnd = last >= layout.columns;
  clipRowSpans(highlights, first, last, reachesEnd, row.highlights);
  // Part of the line lies outside this row, so its text depends on the scroll column.
  if (first > 0 || !reachesEnd) rows.followsScroll = true;
  // Columns stay absolute: the row shows a window of the line.
  if (marks.caretColumn) {
    rows.caretFound = true;
    rows.caretRow = rows.count - 1;
    rows.caretColumn = *marks.caretColumn;
  }
  if (marks.targetStart) {
    rows.targetFound = true;
    rows.targetRow = rows.count - 1;
    rows.targetStartColumn = *marks.targetStart;
    rows.targetEndColumn = marks.targetEnd;
  }
  // Counts the whole line, not just the window shown.
  rows.maxTextLength = std::max(rows.maxTextLength, layout.columns);
  return ok();
}

}  // namespace qv

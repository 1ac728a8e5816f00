/*
 * Rebuilds the text of painted rows from the document's bytes. Each row is first mapped to a byte
 * span, then the span is read through rangeText. An error in either step falls back to the text
 * the row already holds, so one unreadable row does not fail the whole result.
 */
#include "app/views/copy/VisibleLinesText.h"

#include "app/views/copy/RangeText.h"
#include "core/base/Result.h"
#include "documents/layout/LineColumns.h"

namespace qv {

namespace {

constexpr const char* kRowPastTheData = "visibleLinesText: the row lies past the data";

// The bytes a row shows; a wrapped piece is found from its display columns.
Result<ByteSpan> visibleRowBytes(LineScanner& scanner, RowLayoutCache& layouts, const VisibleRow& row,
                                 bool wrapped, std::uint32_t tabWidth) {
  ByteSpan span{row.lineStart, row.lineEnd};
  // Rows painted before the file shrank show bytes that are gone.
  if (row.lineEnd > scanner.dataEnd()) return makeError(ErrorKind::FileChanged, kRowPastTheData);
  if (!wrapped) return span;
  const LineExtent line{row.lineStart, row.lineEnd, row.nextLine};
  // A piece that starts at column 0 begins at the line start, so no column lookup is needed.
  if (row.startChar > 0) {
    auto start = positionAtColumn(scanner, layouts, line, row.startChar, tabWidth);
    if (!start) return start.error();
    span.start = *start;
  }
  // With startChar 80 and 80 characters of text, the piece ends at the byte of column 160. A row
  // without hasMore keeps the line end.
  if (row.hasMore) {
    const auto endColumn = static_cast<std::uint32_t>(row.startChar + row.text.size());
    auto end = positionAtColumn(scanner, layouts, line, endColumn, tabWidth);
    if (!end) return end.error();
    span.end = *end;
  }
  return span;
}

}  // namespace

std::u16string visibleLinesText(LineScanner& scanner, RowLayoutCache& layouts,
                                std::span<const VisibleRow> rows, bool wrapped, std::uint32_t tabWidth) {
  std::u16string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const VisibleRow& row = rows[i];
    // The break goes in front of a row, so the text neither starts nor ends with one.
    if (i > 0 && !row.continuation) text += u"\r\n";
    Result<ByteSpan> span = visibleRowBytes(scanner, layouts, row, wrapped, tabWidth);
    Result<std::u16string> read = span ? rangeText(scanner, *span, kVisibleRowMaxChars, false, true, false)
                                       : Result<std::u16string>(span.error());
    text += read ? *read : row.text;
  }
  return text;
}

}  // namespace qv

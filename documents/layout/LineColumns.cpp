/*
 * Maps a display column to a byte position, and a byte position to the word around it. Both
 * functions first bring the line into one DecodedStretch: a line of up to kPieceBytes is read and
 * decoded whole, a longer one goes through the cached RowLayout, which decodes a segment near the
 * target. After that the search is the same for both sources, because offsets are always relative
 * to `base` and `columns` has a closing entry.
 */
#include "documents/layout/LineColumns.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/text/find/CharClass.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

// A decoded stretch of a line with the byte offset (from `base`) and display column of each unit.
struct DecodedStretch {
  std::uint64_t base = 0;
  std::uint64_t end = 0;  // the document position after the stretch
  std::u16string text;
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> columns;  // one more than units
};

// `out` must come in empty, since the columns are appended to it.
Status readShortLine(LineScanner& scanner, const LineExtent& line, std::uint32_t tabWidth,
                     DecodedStretch& out) {
  std::vector<std::uint8_t> bytes;
  if (const Status read = scanner.readBytes(line.start, line.contentEnd, bytes); !read) return read;
  out.base = line.start;
  out.end = line.contentEnd;
  decodeLineBytes(scanner.encoding(), bytes, out.text, &out.offsets);
  std::uint32_t column = 0;
  for (const char16_t unit : out.text) {
    out.columns.push_back(column);
    column = columnAfter(unit, column, tabWidth);
  }
  out.columns.push_back(column);
  return ok();
}

void takeSegment(const RowLayout& layout, RowSegment&& segment, DecodedStretch& out) {
  // Segment offsets count from the line's start, not from the segment's, so the base is the line's
  // start even when the segment begins megabytes later.
  out.base = layout.lineStart;
  out.end = std::min(layout.lineStart + segment.byteEnd, layout.textEnd);
  out.text = std::move(segment.text);
  out.offsets = std::move(segment.unitOffsets);
  out.columns = std::move(segment.unitColumns);
}

bool isWordUnit(char16_t unit) {
  // Surrogate halves land here too, so a word never ends between them; what remains is ASCII,
  // which std::isalnum accepts.
  if (unit > 0x7F) return true;
  return std::isalnum(static_cast<unsigned char>(unit)) != 0 || unit == u'_' || unit == u'-' || unit == u'.';
}

}  // namespace

Result<std::uint64_t> positionAtColumn(LineScanner& scanner, RowLayoutCache& layouts, const LineExtent& line,
                                       std::uint32_t column, std::uint32_t tabWidth) {
  if (column == 0 || line.contentEnd <= line.start) return line.start;
  DecodedStretch stretch;
  if (line.contentEnd - line.start <= RowLayout::kPieceBytes) {
    if (const Status read = readShortLine(scanner, line, tabWidth, stretch); !read) return read.error();
  } else {
    auto layout = layouts.get(scanner, line, tabWidth);
    if (!layout) return layout.error();
    // Answering here also ensures that the column lies inside the segment fetched below and that
    // `column + 1` cannot overflow.
    if (column >= (*layout)->columns) return (*layout)->textEnd;
    RowSegment segment;
    if (const Status read = (*layout)->segmentForColumns(scanner, column, column + 1, segment); !read) {
      return read.error();
    }
    takeSegment(**layout, std::move(segment), stretch);
  }
  const std::size_t units = stretch.text.size();
  // Finds the first unit at or after the column; the closing entry is left out of the search, so
  // `n` may equal `units`. With tab width 4, "a\tb" has columns 0, 1, 4 and the end 5. Column 2
  // finds `b` at 4 but is nearer to the tab's start at 1, so the test below steps back; column 3
  // stays at `b`. A tie goes to the right.
  std::size_t n = static_cast<std::size_t>(
      std::lower_bound(stretch.columns.begin(), stretch.columns.begin() + static_cast<std::ptrdiff_t>(units),
                       column) -
      stretch.columns.begin());
  // A column inside a tab goes to the nearer side of it.
  if (n > 0 && column < stretch.columns[n] && column - stretch.columns[n - 1] < stretch.columns[n] - column)
    --n;
  if (n < units && n > 0 && isLowSurrogate(stretch.text[n])) --n;
  if (n >= units) return stretch.end;
  return stretch.base + stretch.offsets[n];
}

Result<ByteRange> wordAt(LineScanner& scanner, RowLayoutCache& layouts, std::uint64_t position,
                         std::uint32_t tabWidth) {
  auto start = scanner.lineStartOf(position);
  if (!start) return start.error();
  auto line = scanner.lineAt(*start);
  if (!line) return line.error();
  if (line->contentEnd <= line->start) return ByteRange{line->start, line->start};
  DecodedStretch stretch;
  if (line->contentEnd - line->start <= RowLayout::kPieceBytes) {
    if (const Status read = readShortLine(scanner, *line, tabWidth, stretch); !read) return read.error();
  } else {
    // Only the stretch around the position is decoded: a "word" of a many-megabyte line ends there.
    auto layout = layouts.get(scanner, *line, tabWidth);
    if (!layout) return layout.error();
    RowSegment segment;
    if (const Status read = (*layout)->segmentAroundOffset(scanner, position, segment); !read)
      return read.error();
    takeSegment(**layout, std::move(segment), stretch);
  }
  // A line with bytes can still decode to no text, for instance when it holds only an incomplete
  // character; the indexing below needs at least one unit.
  if (stretch.text.empty()) return ByteRange{stretch.end, stretch.end};
  const std::uint64_t relative = std::max(position, stretch.base) - stretch.base;
  // The last unit that starts at or before the position holds it, so a position in the middle of a
  // multi-byte character finds that character. A position past the text finds the last unit.
  const auto after = std::upper_bound(stretch.offsets.begin(), stretch.offsets.end(), relative);
  std::size_t first =
      after == stretch.offsets.begin() ? 0 : static_cast<std::size_t>(after - stretch.offsets.begin()) - 1;
  std::size_t last = first + 1;  // exclusive
  if (isWordUnit(stretch.text[first])) {
    while (first > 0 && isWordUnit(stretch.text[first - 1])) --first;
    while (last < stretch.text.size() && isWordUnit(stretch.text[last])) ++last;
  }
  // The end is where the next unit starts, which covers all bytes of the last character; at the
  // end of the text there is no next unit, so the stretch's end serves.
  const std::uint64_t end = last < stretch.text.size() ? stretch.base + stretch.offsets[last] : stretch.end;
  return ByteRange{stretch.base + stretch.offsets[first], end};
}

}  // namespace qv

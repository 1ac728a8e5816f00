#include "app/views/caret/LineOffsets.h"

#include <algorithm>

#include "core/text/find/CharClass.h"
#include "documents/layout/WrapRowStarts.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;

void takeSegment(const RowLayout& layout, RowSegment&& segment, LineOffsets& out) {
  out.windowOffset = segment.byteStart;
  out.loadedEnd = std::min(layout.lineStart + segment.byteEnd, layout.textEnd);
  out.loadedBytes = static_cast<std::uint32_t>(out.loadedEnd - layout.lineStart - segment.byteStart);
  out.text = std::move(segment.text);
  out.offsets = std::move(segment.unitOffsets);
  out.columns = std::move(segment.unitColumns);
  out.display = std::move(segment.expanded);
  out.totalColumns = layout.columns;
  out.viaLayout = true;
  if (layout.wrap.columns > 0 && !layout.rowStarts.empty()) {
    out.rowStarts = layout.rowStarts;
  } else {
    out.rowStarts.assign(1, 0);
  }
}

Status loadThroughLayout(LineScanner& scanner, RowLayoutCache& layouts, const LineExtent& line,
                         LineRequest request, std::uint64_t value, std::uint32_t tabWidth,
                         const RowWrap& wrap, LineOffsets& out) {
  auto layout = layouts.get(scanner, line, tabWidth, wrap);
  if (!layout) return layout.error();
  RowSegment segment;
  Status read = ok();
  switch (request) {
    case LineRequest::AroundStart:
      read = (*layout)->segmentAroundOffset(scanner, line.start, segment);
      break;
    case LineRequest::AroundEnd:
      read = (*layout)->segmentAroundOffset(scanner, line.contentEnd, segment);
      break;
    case LineRequest::AroundOffset:
      read = (*layout)->segmentAroundOffset(scanner, std::clamp(value, line.start, line.contentEnd), segment);
      break;
    case LineRequest::AroundColumn:
      read = (*layout)->segmentAroundColumn(
          scanner, static_cast<std::uint32_t>(std::min<std::uint64_t>(value, (*layout)->columns)), segment);
      break;
  }
  if (!read) return read;
  takeSegment(**layout, std::move(segment), out);
  return ok();
}

}  // namespace

char16_t controlPicture(char16_t unit) {
  if (unit < 0x20) return static_cast<char16_t>(kControlPictures + unit);
  return unit == 0x7F ? kDeletePicture : unit;
}

std::size_t LineOffsets::unitAt(std::uint64_t position) const {
  if (position <= start + windowOffset) return 0;
  if (position >= loadedEnd) return text.size();
  const auto relative = static_cast<std::uint32_t>(position - start);
  return static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), relative) -
                                  offsets.begin());
}

std::uint64_t LineOffsets::byteOffsetOf(std::size_t unit) const {
  if (unit >= offsets.size()) return loadedEnd;
  return start + offsets[unit];
}

std::uint32_t LineOffsets::columnOf(std::size_t unit) const {
  if (columns.empty()) return 0;
  return columns[std::min(unit, columns.size() - 1)];
}

std::size_t LineOffsets::backOverLowSurrogates(std::size_t unit) const {
  while (unit > 0 && unit < text.size() && isLowSurrogate(text[unit])) --unit;
  return unit;
}

std::size_t LineOffsets::unitAtColumn(std::uint32_t column) const {
  const std::size_t units = text.size();
  if (units == 0 || column <= columns.front()) return 0;
  auto first = columns.begin();
  auto n = static_cast<std::size_t>(
      std::lower_bound(first, first + static_cast<std::ptrdiff_t>(units), column) - first);
  // Inside a tab or a wide character: the nearer side.
  if (n > 0 && n <= units && column < columns[n] && column - columns[n - 1] < columns[n] - column) --n;
  if (n >= units) return units;
  return backOverLowSurrogates(n);
}

void buildDisplayText(std::u16string_view text, std::uint32_t tabWidth, std::u16string& display,
                      std::vector<std::uint32_t>& columns) {
  display.clear();
  columns.clear();
  columns.reserve(text.size() + 1);
  std::uint32_t column = 0;
  for (const char16_t unit : text) {
    columns.push_back(column);
    const std::uint32_t next = columnAfter(unit, column, tabWidth);
    if (unit == u'\t') {
      display.append(next - column, u' ');
    } else {
      display.push_back(controlPicture(unit));
    }
    column = next;
  }
  columns.push_back(column);
}

Status readLineText(LineScanner& scanner, const LineExtent& line, std::vector<std::uint8_t>& bytes) {
  if (const Status read = scanner.readBytes(line.start, line.contentEnd, bytes); !read) return read;
  if (line.nextStart == line.contentEnd && line.contentEnd >= scanner.dataEnd()) {
    bytes.resize(bytes.size() - incompleteTailLength(scanner.encoding(), bytes));
  }
  return ok();
}

Status loadLineOffsets(LineScanner& scanner, RowLayoutCache& layouts, const LineExtent& line,
                       LineRequest request, std::uint64_t value, std::uint32_t tabWidth,
                       std::uint32_t wrapColumns, std::uint16_t widths, LineOffsets& out) {
  out.start = line.start;
  out.textEnd = line.contentEnd;
  out.next = line.nextStart;
  out.text.clear();
  out.offsets.clear();
  if (line.contentEnd - line.start > RowLayout::kPieceBytes) {
    RowWrap wrap;
    wrap.columns = wrapColumns;
    wrap.cjkColumns = static_cast<std::uint8_t>(widths & 0xFF);
    wrap.emojiColumns = static_cast<std::uint8_t>(widths >> 8);
    return loadThroughLayout(scanner, layouts, line, request, value, tabWidth, wrap, out);
  }
  std::vector<std::uint8_t> bytes;
  if (const Status read = readLineText(scanner, line, bytes); !read) return read;
  decodeLineBytes(scanner.encoding(), bytes, out.text, &out.offsets);
  out.windowOffset = 0;
  out.loadedBytes = static_cast<std::uint32_t>(bytes.size());
  out.loadedEnd = line.start + bytes.size();
  out.viaLayout = false;
  buildDisplayText(out.text, tabWidth, out.display, out.columns);
  out.totalColumns = out.columns.back();
  wrapRowStarts(out.display, wrapColumns, out.rowStarts, widths);
  return ok();
}

}  // namespace qv

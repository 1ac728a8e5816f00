#include "documents/layout/WrapRowStarts.h"

#include <algorithm>
#include <optional>

#include "formats/record/DisplayColumns.h"

namespace qv {

namespace {

constexpr char16_t kZeroWidthJoiner = 0x200D;
// Below this every unit takes one column, so a row can be cut by counting units.
constexpr char16_t kFirstCombiningMark = 0x0300;

bool isBreakCharacter(char32_t c) {
  switch (c) {
    case U' ':
    case U'&':
    case U',':
    case U'-':
    case U'/':
    case U';':
    case U'=':
    case U'?':
    case U'\\':
      return true;
    default:
      return false;
  }
}

std::uint64_t columnsOf(std::u16string_view text, std::uint16_t widths) {
  std::uint64_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    const CodePointAt cp = codePointAt(text, at);
    columns += static_cast<std::uint64_t>(std::max(displayColumns(cp.codePoint, widths), 0));
    at += cp.length;
  }
  return columns;
}

// The start of the code point that ends just before `at`.
std::size_t previousCodePoint(std::u16string_view text, std::size_t at) {
  if (at >= 2 && text[at - 1] >= 0xDC00 && text[at - 1] <= 0xDFFF && text[at - 2] >= 0xD800 &&
      text[at - 2] <= 0xDBFF) {
    return at - 2;
  }
  return at - 1;
}

std::size_t unitRowEnd(std::u16string_view text, std::size_t start, std::uint32_t width) {
  const std::size_t end = start + width;
  for (std::size_t at = end; at > start + width / 2; --at) {
    if (isBreakCharacter(text[at - 1])) return at;
  }
  return end;
}

std::size_t measuredRowEnd(std::u16string_view text, std::size_t start, std::uint32_t width,
                           std::uint16_t widths) {
  std::uint64_t columns = 0;
  std::size_t at = start;
  std::optional<std::size_t> afterBreak;
  while (at < text.size()) {
    const CodePointAt cp = codePointAt(text, at);
    const auto w = static_cast<std::uint64_t>(std::max(displayColumns(cp.codePoint, widths), 0));
    if (columns + w > width && at > start) break;
    columns += w;
    at += cp.length;
    if (isBreakCharacter(cp.codePoint) && columns > width / 2) afterBreak = at;
  }
  if (afterBreak) return *afterBreak;
  // Keep a combining mark with its base and a joined emoji with what it joins.
  std::size_t end = at;
  while (end < text.size() && end > start) {
    const bool zeroWidth = displayColumns(codePointAt(text, end).codePoint, widths) == 0;
    const std::size_t before = previousCodePoint(text, end);
    const bool joined = text[before] == kZeroWidthJoiner;
    if (!zeroWidth && !joined) break;
    if (before <= start) return at;  // a row always takes at least one code point
    end = before;
  }
  return end;
}

// The end of the row that begins at `start`, or nothing when the rest of the text fits in one row.
std::optional<std::size_t> rowEnd(std::u16string_view text, std::size_t start, std::uint32_t width,
                                  std::uint16_t widths) {
  const std::u16string_view rest = text.substr(start);
  if (rest.size() <= 2ull * width + 2 && columnsOf(rest, widths) <= width) {
    return std::nullopt;
  }
  const std::u16string_view window = rest.substr(0, std::min<std::size_t>(rest.size(), width + 1ull));
  if (std::all_of(window.begin(), window.end(), [](char16_t u) { return u < kFirstCombiningMark; })) {
    return unitRowEnd(text, start, width);
  }
  return measuredRowEnd(text, start, width, widths);
}

}  // namespace

std::size_t wrapRowStartsPiece(std::u16string_view text, std::uint32_t base, std::uint32_t width,
                               std::uint16_t widths, bool last, std::vector<std::uint32_t>& rowStarts) {
  if (width == 0) return text.size();
  // A row is cut only when enough follows it to measure the row whatever the characters are.
  const std::size_t needed = 2ull * width + 2;
  std::size_t start = 0;
  while (last || text.size() - start > needed) {
    const auto end = rowEnd(text, start, width, widths);
    if (!end) break;
    start = *end;
    rowStarts.push_back(base + static_cast<std::uint32_t>(start));
  }
  return last ? text.size() : start;
}

void wrapRowStarts(std::u16string_view text, std::uint32_t width, std::vector<std::uint32_t>& rowStarts,
                   std::uint16_t widths) {
  rowStarts.assign(1, 0);
  wrapRowStartsPiece(text, 0, width, widths, true, rowStarts);
}

std::uint32_t rowOfColumn(const std::vector<std::uint32_t>& rowStarts, std::uint32_t column, bool atRowEnd) {
  if (rowStarts.empty()) return 0;
  auto it = atRowEnd ? std::lower_bound(rowStarts.begin(), rowStarts.end(), column)
                     : std::upper_bound(rowStarts.begin(), rowStarts.end(), column);
  if (it == rowStarts.begin()) return 0;
  return static_cast<std::uint32_t>(it - rowStarts.begin() - 1);
}

}  // namespace qv

#include "terminal/query/TerminalQueries.h"

#include <algorithm>
#include <vector>

namespace qv {
namespace {

bool isWordSeparator(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x20:
    case 0x22:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2C:
    case 0x3B:
    case 0x3C:
    case 0x3E:
    case 0x5B:
    case 0x5D:
    case 0x60:
    case 0x7B:
    case 0x7D:
    case 0x7C:
      return true;
    default:
      return false;
  }
}

char32_t fold(char32_t c, bool matchCase) {
  return !matchCase && c >= U'A' && c <= U'Z' ? c + 32 : c;
}

std::int64_t lastLine(const TerminalScreen& screen) {
  return static_cast<std::int64_t>(screen.linesScrolledOff()) + screen.rows() - 1;
}

}  // namespace

std::int64_t scrollableLines(const TerminalScreen& screen) {
  return screen.alternateActive() ? 0 : static_cast<std::int64_t>(screen.scrollbackSize());
}

std::int64_t effectiveOffset(const TerminalScreen& screen, std::int64_t scrollOffset) {
  return std::clamp<std::int64_t>(scrollOffset, 0, scrollableLines(screen));
}

void captureTerminalFrame(const TerminalScreen& screen, TerminalFrame& frame,
                          const TerminalSelection& selection, std::int64_t scrollOffset) {
  frame.cols = screen.cols();
  frame.rows = screen.rows();
  frame.cells.assign(static_cast<std::size_t>(frame.cols) * static_cast<std::size_t>(frame.rows),
                     RenderCell{});
  frame.spans.assign(static_cast<std::size_t>(frame.rows), {-1, -1});
  const std::int64_t offset = effectiveOffset(screen, scrollOffset);
  const auto first = static_cast<std::int64_t>(screen.linesScrolledOff()) - offset;
  for (std::int32_t row = 0; row < frame.rows; ++row) {
    const TerminalLineView line = screen.lineAt(first + row);
    RenderCell* out =
        frame.cells.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(frame.cols);
    const auto count = std::min<std::size_t>(line.count, static_cast<std::size_t>(frame.cols));
    for (std::size_t col = 0; col < count; ++col) {
      const TerminalCell& cell = line.cells[col];
      const TerminalStyle& style = screen.style(cell.style);
      out[col] = RenderCell{cell.codepoint, style.fg, style.bg, style.flags, cell.width};
    }
  }
  if (selection.active) {
    const TerminalPos start = std::min(selection.anchor, selection.end);
    const TerminalPos end = std::max(selection.anchor, selection.end);
    for (std::int32_t row = 0; row < frame.rows; ++row) {
      const std::int64_t line = first + row;
      if (line < start.line || line > end.line) continue;
      if (selection.block) {
        frame.spans[static_cast<std::size_t>(row)] = {std::min(start.col, end.col),
                                                      std::max(start.col, end.col)};
      } else {
        frame.spans[static_cast<std::size_t>(row)] = {line == start.line ? start.col : 0,
                                                      line == end.line ? end.col : frame.cols - 1};
      }
    }
  }
  const bool cursorShown = offset == 0 && screen.cursorVisible();
  frame.cursorCol = cursorShown ? screen.cursorCol() : -1;
  frame.cursorRow = cursorShown ? screen.cursorRow() : -1;
  frame.reverseVideo = screen.reverseVideo();
}

std::u32string selectionText(const TerminalScreen& screen, TerminalPos from, TerminalPos to, bool block) {
  if (to < from) std::swap(from, to);
  std::u32string text;
  const std::int64_t firstLine = std::max(from.line, screen.firstLine());
  const std::int64_t endLine = std::min(to.line, lastLine(screen));
  const std::int32_t cols = screen.cols();
  for (std::int64_t line = firstLine; line <= endLine; ++line) {
    const TerminalLineView view = screen.lineAt(line);
    std::int32_t startCol = block ? std::min(from.col, to.col) : (line == from.line ? from.col : 0);
    const std::int32_t endCol = block ? std::max(from.col, to.col) : (line == to.line ? to.col : cols - 1);
    startCol = std::max(startCol, 0);
    std::u32string piece;
    for (std::int32_t col = startCol; col <= endCol && col < static_cast<std::int32_t>(view.count); ++col) {
      const TerminalCell& cell = view.cells[col];
      if (cell.width != 0) piece.push_back(cell.codepoint);
    }
    const bool goesOn = !block && view.wrapped && line != endLine && endCol >= cols - 1;
    if (!goesOn) {
      while (!piece.empty() && piece.back() == U' ') piece.pop_back();
    }
    text += piece;
    if (line != endLine && !goesOn) text += U"\r\n";
  }
  return text;
}

std::pair<std::int32_t, std::int32_t> wordBounds(const TerminalScreen& screen, std::int64_t line,
                                                 std::int32_t col) {
  const TerminalLineView view = screen.lineAt(line);
  const auto count = static_cast<std::int32_t>(view.count);
  auto isWord = [&](std::int32_t at) {
    if (at < 0 || at >= count) return false;  // past the row's cells: a space
    const TerminalCell& cell = view.cells[at];
    return cell.width == 0 || !isWordSeparator(cell.codepoint);
  };
  if (!isWord(col)) return {col, col};
  std::int32_t first = col;
  std::int32_t last = col;
  while (isWord(first - 1)) --first;
  while (last + 1 < screen.cols() && isWord(last + 1)) ++last;
  return {first, last};
}

TerminalFindResult findInScreen(const TerminalScreen& screen, std::u16string_view needle, TerminalPos start,
                                bool backwards, bool matchCase) {
  if (needle.empty()) return {};
  std::u32string pattern;
  for (std::size_t i = 0; i < needle.size(); ++i) {
    char32_t c = needle[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < needle.size() && needle[i + 1] >= 0xDC00 &&
        needle[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (needle[++i] - 0xDC00U);
    }
    pattern.push_back(fold(c, matchCase));
  }
  const std::int64_t first = screen.firstLine();
  const std::int64_t last = lastLine(screen);
  std::u32string text;
  std::vector<std::int32_t> columns;
  auto searchLine = [&](std::int64_t line) -> TerminalFindResult {
    const TerminalLineView view = screen.lineAt(line);
    text.clear();
    columns.clear();
    for (std::size_t col = 0; col < view.count; ++col) {
      if (view.cells[col].width == 0) continue;
      text.push_back(fold(view.cells[col].codepoint, matchCase));
      columns.push_back(static_cast<std::int32_t>(col));
    }
    TerminalFindResult result;
    for (std::size_t at = text.find(pattern); at != std::u32string::npos; at = text.find(pattern, at + 1)) {
      const std::int32_t col = columns[at];
      if (line == start.line && (backwards ? col >= start.col : col <= start.col)) continue;
      result = {true, {line, col}, {line, columns[at + pattern.size() - 1]}};
      if (!backwards) break;
    }
    return result;
  };
  if (backwards) {
    for (std::int64_t line = std::min(last, start.line); line >= first; --line) {
      if (auto result = searchLine(line); result.found) return result;
    }
  } else {
    for (std::int64_t line = std::max(start.line, first); line <= last; ++line) {
      if (auto result = searchLine(line); result.found) return result;
    }
  }
  return {};
}

}  // namespace qv

#pragma once
// What one paint of a terminal shows, captured under the session's mutex and painted after it, and
// the view's selection.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "terminal/screen/TerminalCell.h"

namespace qv {

struct TerminalSelection {
  TerminalPos anchor;
  TerminalPos end;  // may lie before the anchor
  bool block = false;
  bool active = false;
  bool fromFind = false;
};

struct RenderCell {
  char32_t codepoint = U' ';
  std::uint32_t fg = terminal_color::kDefault;
  std::uint32_t bg = terminal_color::kDefault;
  std::uint16_t flags = 0;
  std::uint8_t width = 1;
};

struct TerminalFrame {
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::vector<RenderCell> cells;  // rows x cols, row by row
  // Selected columns of each row, inclusive; -1, -1 for none.
  std::vector<std::pair<std::int32_t, std::int32_t>> spans;
  std::int32_t cursorCol = -1;
  std::int32_t cursorRow = -1;
  bool focused = false;
  bool reverseVideo = false;
  std::u16string notice;
  bool noticeIsError = false;

  const RenderCell& at(std::int32_t col, std::int32_t row) const {
    return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) +
                 static_cast<std::size_t>(col)];
  }
};

struct TerminalFindResult {
  bool found = false;
  TerminalPos from;
  TerminalPos to;
};

}  // namespace qv

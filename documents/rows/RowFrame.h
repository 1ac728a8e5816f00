#pragma once
// The rows of one frame of a document view as the row builders fill them, with where the caret and a
// reveal target landed among them. The log view's row cache extends it with what only the view keeps.

#include <cstdint>
#include <vector>

#include "documents/rows/VisibleRow.h"

namespace qv {

struct RowFrame {
  std::vector<VisibleRow> rows;  // entries beyond `count` stay allocated for reuse
  std::uint64_t count = 0;
  std::uint32_t maxTextLength = 0;
  bool followsScroll = false;  // a row shows a window of its line: horizontal scrolling rebuilds the rows
  std::uint64_t caretRow = 0;
  bool caretFound = false;
  std::uint32_t caretColumn = 0;
  std::uint64_t targetRow = 0;
  bool targetFound = false;
  std::uint32_t targetStartColumn = 0;
  std::uint32_t targetEndColumn = 0;

  // The next row: a cleared entry beyond `count` when there is one, else a new one.
  VisibleRow& append();
};

}  // namespace qv

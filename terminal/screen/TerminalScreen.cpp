#include "terminal/screen/TerminalScreen.h"

#include <algorithm>

namespace qv {
namespace {

constexpr TerminalCell kDefaultBlank{U' ', 0, 1};
constexpr std::size_t kRowCostBase = 32;
constexpr std::size_t kCellCost = 8;
constexpr std::int32_t kTabWidth = 8;

std::int32_t clampCols(std::int32_t cols) {
  return std::clamp(cols, 1, TerminalScreen::kMaxCols);
}
std::int32_t clampRows(std::int32_t rows) {
  return std::clamp(rows, 1, TerminalScreen::kMaxRows);
}

TerminalRow blankRow(std::int32_t cols) {
  return TerminalRow{std::vector<TerminalCell>(static_cast<std::size_t>(cols), kDefaultBlank), false};
}

// A copy for the scrollback, without the default blanks at its end.
std::unique_ptr<TerminalRow> trimmedCopy(const TerminalRow& row) {
  auto end = row.cells.end();
  while (end != row.cells.begin() && *(end - 1) == kDefaultBlank) --end;
  auto copy = std::make_unique<TerminalRow>();
  copy->cells.assign(row.cells.begin(), end);
  copy->wrapped = row.wrapped;
  return copy;
}

std::uint64_t rowCost(const TerminalRow& row) {
  return kRowCostBase + kCellCost * row.cells.size();
}

}  // namespace

TerminalScreen::TerminalScreen(std::int32_t cols, std::int32_t rows, ScrollbackLimits limits)
    : limits_(limits), cols_(clampCols(cols)), rows_(clampRows(rows)) {
  styles_.push_back(TerminalStyle{});
  styleIndex_.emplace(0, 0);
  reset();
}

void TerminalScreen::reset() {
  pen_ = TerminalStyle{};
  updatePenStyles();
  main_.assign(static_cast<std::size_t>(rows_), blankRow(cols_));
  alternate_.assign(static_cast<std::size_t>(rows_), blankRow(cols_));
  cursorCol_ = 0;
  cursorRow_ = 0;
  pendingWrap_ = false;
  scrollTop_ = 0;
  scrollBottom_ = rows_ - 1;
  originMode_ = insertMode_ = alternateActive_ = applicationCursorKeys_ = false;
  bracketedPaste_ = focusEvents_ = reverseVideo_ = lineDrawing_ = false;
  mouseTracking_ = 0;
  autoWrap_ = cursorVisible_ = true;
  savedCursor_ = {};
  tabStops_.assign(static_cast<std::size_t>(cols_), 0);
  for (std::int32_t col = 0; col < cols_; col += kTabWidth) tabStops_[static_cast<std::size_t>(col)] = 1;
}

void TerminalScreen::splitWideAt(std::int32_t col, std::int32_t row) {
  if (col < 0 || col >= cols_) return;
  auto& cells = active()[static_cast<std::size_t>(row)].cells;
  const auto at = static_cast<std::size_t>(col);
  if (cells[at].width == 0 && col >= 1) {
    cells[at] = blank();
    cells[at - 1] = blank();
  } else if (cells[at].width == 2 && col + 1 < cols_) {
    cells[at + 1] = blank();
  }
}

void TerminalScreen::putChar(char32_t codepoint, int width) {
  auto rowOf = [this]() -> TerminalRow& { return active()[static_cast<std::size_t>(cursorRow_)]; };
  if (pendingWrap_) {
    pendingWrap_ = false;
    if (autoWrap_) {
      rowOf().wrapped = true;
      cursorCol_ = 0;
      index();
    }
  }
  if (width == 2) {
    if (cols_ < 2) {
      codepoint = U' ';
      width = 1;
    } else if (cursorCol_ == cols_ - 1 && autoWrap_) {
      splitWideAt(cursorCol_, cursorRow_);
      rowOf().cells[static_cast<std::size_t>(cursorCol_)] = blank();
      rowOf().wrapped = true;
      cursorCol_ = 0;
      index();
    } else if (!autoWrap_ && cursorCol_ > cols_ - 2) {
      cursorCol_ = cols_ - 2;
    }
  }
  if (insertMode_) insertChars(width);
  splitWideAt(cursorCol_, cursorRow_);
  if (width == 2) splitWideAt(cursorCol_ + 1, cursorRow_);
  auto& cells = rowOf().cells;
  const auto at = static_cast<std::size_t>(cursorCol_);
  cells[at] = TerminalCell{codepoint, penStyle_, static_cast<std::uint8_t>(width)};
  if (width == 2) cells[at + 1] = TerminalCell{U' ', penStyle_, 0};
  cursorCol_ += width;
  if (cursorCol_ >= cols_) {
    cursorCol_ = cols_ - 1;
    pendingWrap_ = autoWrap_;
  }
}

void TerminalScreen::index() {
  pendingWrap_ = false;
  if (cursorRow_ == scrollBottom_) {
    scrollUp(scrollTop_, scrollBottom_, 1, true);
  } else if (cursorRow_ < rows_ - 1) {
    ++cursorRow_;
  }
}

void TerminalScreen::reverseIndex() {
  pendingWrap_ = false;
  if (cursorRow_ == scrollTop_) {
    scrollDown(scrollTop_, scrollBottom_, 1);
  } else if (cursorRow_ > 0) {
    --cursorRow_;
  }
}

void TerminalScreen::setCursor(std::int32_t col, std::int32_t row) {
  if (originMode_) {
    cursorRow_ = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(scrollTop_) + row, scrollTop_, scrollBottom_));
  } else {
    cursorRow_ = std::clamp(row, 0, rows_ - 1);
  }
  cursorCol_ = std::clamp(col, 0, cols_ - 1);
  pendingWrap_ = false;
}

void TerminalScreen::scrollUp(std::int32_t top, std::int32_t bottom, std::int32_t n, bool toScrollback) {
  if (top < 0 || top > bottom || bottom >= rows_) return;
  n = std::min(bottom - top + 1, std::max(n, 0));
  if (n == 0) return;
  auto& buffer = active();
  if (toScrollback && !alternateActive_ && top == 0) {
    for (std::int32_t r = top; r < top + n; ++r) pushScrollback(buffer[static_cast<std::size_t>(r)]);
  }
  const auto first = buffer.begin() + top;
  std::rotate(first, first + n, buffer.begin() + bottom + 1);
  for (std::int32_t r = bottom - n + 1; r <= bottom; ++r) {
    auto& row = buffer[static_cast<std::size_t>(r)];
    std::fill(row.cells.begin(), row.cells.end(), blank());
    row.wrapped = false;
  }
}

void TerminalScreen::scrollDown(std::int32_t top, std::int32_t bottom, std::int32_t n) {
  if (top < 0 || top > bottom || bottom >= rows_) return;
  n = std::min(bottom - top + 1, std::max(n, 0));
  if (n == 0) return;
  auto& buffer = active();
  const auto end = buffer.begin() + bottom + 1;
  std::rotate(buffer.begin() + top, end - n, end);
  for (std::int32_t r = top; r < top + n; ++r) {
    auto& row = buffer[static_cast<std::size_t>(r)];
    std::fill(row.cells.begin(), row.cells.end(), blank());
    row.wrapped = false;
  }
}

void TerminalScreen::pushScrollback(const TerminalRow& row) {
  ++linesScrolledOff_;
  if (limits_.maxLines == 0) return;
  auto copy = trimmedCopy(row);
  scrollbackBytes_ += rowCost(*copy);
  scrollback_.push_back(std::move(copy));
  while (!scrollback_.empty() &&
         (scrollback_.size() > limits_.maxLines || scrollbackBytes_ > limits_.maxBytes)) {
    scrollbackBytes_ -= rowCost(*scrollback_.front());
    scrollback_.pop_front();
  }
}

void TerminalScreen::eraseInRow(std::int32_t row, std::int32_t from, std::int32_t to) {
  if (row < 0 || row >= rows_) return;
  from = std::clamp(from, 0, cols_);
  to = std::clamp(to, 0, cols_);
  if (from >= to) return;
  auto& line = active()[static_cast<std::size_t>(row)];
  if (line.cells[static_cast<std::size_t>(from)].width == 0) splitWideAt(from, row);
  if (to < cols_ && line.cells[static_cast<std::size_t>(to)].width == 0)
    line.cells[static_cast<std::size_t>(to)] = blank();
  std::fill(line.cells.begin() + from, line.cells.begin() + to, blank());
  if (to == cols_) line.wrapped = false;
}

void TerminalScreen::eraseRows(std::int32_t from, std::int32_t to) {
  from = std::clamp(from, 0, rows_);
  to = std::clamp(to, 0, rows_);
  auto& buffer = active();
  for (std::int32_t r = from; r < to; ++r) {
    auto& row = buffer[static_cast<std::size_t>(r)];
    std::fill(row.cells.begin(), row.cells.end(), blank());
    row.wrapped = false;
  }
}

void TerminalScreen::insertChars(std::int32_t n) {
  n = std::min(cols_ - cursorCol_, std::max(n, 0));
  if (n == 0) return;
  auto& cells = active()[static_cast<std::size_t>(cursorRow_)].cells;
  // Only a second half under the cursor splits its character; a whole one moves right with its half.
  if (cells[static_cast<std::size_t>(cursorCol_)].width == 0) splitWideAt(cursorCol_, cursorRow_);
  const auto at = cells.begin() + cursorCol_;
  std::move_backward(at, cells.end() - n, cells.end());
  std::fill(at, at + n, blank());
  if (cells.back().width == 2) cells.back() = blank();
}

void TerminalScreen::deleteChars(std::int32_t n) {
  n = std::min(cols_ - cursorCol_, std::max(n, 0));
  if (n == 0) return;
  splitWideAt(cursorCol_, cursorRow_);
  auto& cells = active()[static_cast<std::size_t>(cursorRow_)].cells;
  if (cursorCol_ + n < cols_ && cells[static_cast<std::size_t>(cursorCol_ + n)].width == 0) {
    cells[static_cast<std::size_t>(cursorCol_ + n)] = blank();
  }
  std::move(cells.begin() + cursorCol_ + n, cells.end(), cells.begin() + cursorCol_);
  std::fill(cells.end() - n, cells.end(), blank());
}

void TerminalScreen::saveCursor() {
  savedCursor_[alternateActive_ ? 1 : 0] =
      SavedCursor{cursorCol_, cursorRow_, pen_, originMode_, pendingWrap_, lineDrawing_, true};
}

void TerminalScreen::restoreCursor() {
  const SavedCursor& saved = savedCursor_[alternateActive_ ? 1 : 0];
  if (saved.valid) {
    cursorCol_ = std::min(saved.col, cols_ - 1);
    cursorRow_ = std::min(saved.row, rows_ - 1);
    pen_ = saved.pen;
    originMode_ = saved.originMode;
    pendingWrap_ = saved.pendingWrap;
    lineDrawing_ = saved.lineDrawing;
  } else {
    cursorCol_ = cursorRow_ = 0;
    pen_ = TerminalStyle{};
    originMode_ = pendingWrap_ = lineDrawing_ = false;
  }
  updatePenStyles();
}

void TerminalScreen::switchBuffer(bool alternate, bool clear) {
  alternateActive_ = alternate;
  pendingWrap_ = false;
  if (alternate && clear) eraseRows(0, rows_);
}

void TerminalScreen::queueReply(std::string_view bytes) {
  if (replies_.size() + bytes.size() > kMaxReplyBytes) return;
  replies_.append(bytes);
}

std::string TerminalScreen::takeReplies() {
  std::string taken;
  taken.swap(replies_);
  return taken;
}

void TerminalScreen::updatePenStyles() {
  penStyle_ = intern(pen_);
  eraseStyle_ = intern(TerminalStyle{terminal_color::kDefault, pen_.bg, 0});
}

std::uint16_t TerminalScreen::intern(const TerminalStyle& style) {
  const std::uint64_t key = style.key();
  if (auto found = styleIndex_.find(key); found != styleIndex_.end()) return found->second;
  if (styles_.size() >= kMaxStyles) compactStyles();
  if (styles_.size() >= kMaxStyles) return 0;
  const auto index = static_cast<std::uint16_t>(styles_.size());
  styles_.push_back(style);
  styleIndex_.emplace(key, index);
  return index;
}

void TerminalScreen::compactStyles() {
  std::vector<std::uint8_t> used(styles_.size(), 0);
  auto mark = [&used](std::uint16_t index) {
    if (index < used.size()) used[index] = 1;
  };
  mark(0);
  mark(penStyle_);
  mark(eraseStyle_);
  auto markRow = [&mark](const TerminalRow& row) {
    for (const auto& cell : row.cells) mark(cell.style);
  };
  for (const auto& row : main_) markRow(row);
  for (const auto& row : alternate_) markRow(row);
  for (const auto& row : scrollback_) markRow(*row);

  std::vector<std::uint16_t> remap(styles_.size(), 0);
  std::vector<TerminalStyle> kept;
  styleIndex_.clear();
  for (std::size_t i = 0; i < styles_.size(); ++i) {
    if (!used[i]) continue;
    remap[i] = static_cast<std::uint16_t>(kept.size());
    styleIndex_.emplace(styles_[i].key(), remap[i]);
    kept.push_back(styles_[i]);
  }
  styles_ = std::move(kept);
  auto rewrite = [&remap](TerminalRow& row) {
    for (auto& cell : row.cells) cell.style = cell.style < remap.size() ? remap[cell.style] : 0;
  };
  for (auto& row : main_) rewrite(row);
  for (auto& row : alternate_) rewrite(row);
  for (auto& row : scrollback_) rewrite(*row);
  penStyle_ = penStyle_ < remap.size() ? remap[penStyle_] : 0;
  eraseStyle_ = eraseStyle_ < remap.size() ? remap[eraseStyle_] : 0;
}

void TerminalScreen::resize(std::int32_t cols, std::int32_t rows) {
  cols = clampCols(cols);
  rows = clampRows(rows);
  if (cols == cols_ && rows == rows_) return;
  for (auto* buffer : {&main_, &alternate_}) {
    for (auto& row : *buffer) {
      row.cells.resize(static_cast<std::size_t>(cols), kDefaultBlank);
      if (row.cells.back().width == 2) row.cells.back() = kDefaultBlank;
    }
  }
  if (rows < rows_) {
    const std::int32_t lost = std::min(rows_ - rows, std::max(cursorRow_ - rows + 1, 0));
    auto& buffer = active();
    if (!alternateActive_) {
      for (std::int32_t r = 0; r < lost; ++r) pushScrollback(buffer[static_cast<std::size_t>(r)]);
    }
    buffer.erase(buffer.begin(), buffer.begin() + lost);
    cursorRow_ -= lost;
  }
  for (auto* buffer : {&main_, &alternate_}) buffer->resize(static_cast<std::size_t>(rows), blankRow(cols));
  const std::int32_t oldCols = cols_;
  cols_ = cols;
  rows_ = rows;
  cursorCol_ = std::min(cursorCol_, cols_ - 1);
  cursorRow_ = std::min(cursorRow_, rows_ - 1);
  for (auto& saved : savedCursor_) {
    saved.col = std::min(saved.col, cols_ - 1);
    saved.row = std::min(saved.row, rows_ - 1);
  }
  scrollTop_ = 0;
  scrollBottom_ = rows_ - 1;
  pendingWrap_ = false;
  tabStops_.resize(static_cast<std::size_t>(cols_), 0);
  for (std::int32_t col = oldCols; col < cols_; ++col) {
    if (col % kTabWidth == 0) tabStops_[static_cast<std::size_t>(col)] = 1;
  }
}

void TerminalScreen::clearScrollback() {
  scrollback_.clear();
  scrollbackBytes_ = 0;
}

TerminalLineView TerminalScreen::rowAt(std::int32_t row) const {
  if (row < 0 || row >= rows_) return {};
  const auto& line = active()[static_cast<std::size_t>(row)];
  return TerminalLineView{line.cells.data(), line.cells.size(), line.wrapped};
}

TerminalLineView TerminalScreen::lineAt(std::int64_t line) const {
  const auto scrolled = static_cast<std::int64_t>(linesScrolledOff_);
  if (line < firstLine()) return {};
  if (line < scrolled) {
    const auto& row = *scrollback_[static_cast<std::size_t>(line - firstLine())];
    // A row trimmed to nothing is still a row: point at an empty but non-null place.
    static constexpr TerminalCell kNone{};
    return TerminalLineView{row.cells.empty() ? &kNone : row.cells.data(), row.cells.size(), row.wrapped};
  }
  const std::int64_t screenRow = line - scrolled;
  if (screenRow >= rows_) return {};
  return rowAt(static_cast<std::int32_t>(screenRow));
}

}  // namespace qv

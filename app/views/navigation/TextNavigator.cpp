/*
 * Turns scroll requests into a new top row for the view, writing top, topRow and the paused state
 * straight into it. A position is a line start plus a wrapped row in that line, compared in that
 * order. Nearly all moves rest on rowCount, which measures one line, and moveRows, which walks
 * line by line using those counts. lastPageTop walks back from the end and gives the limit that
 * the scrolling moves are held to. Errors from the scanner or layout are passed up.
 */
#include "app/views/navigation/TextNavigator.h"

#include <algorithm>
#include <cmath>

#include "app/views/caret/CaretLineModel.h"
#include "app/views/caret/LineOffsets.h"
#include "documents/layout/WrapRowStarts.h"
#include "documents/records/LineAround.h"
#include "sources/text/TextEncoding.h"

namespace qv {

// Entries are keyed by line start alone, so whatever else changes a count has to match here; after
// the data shrinks, the same offset can begin a different line.
void RowCountCache::prepare(const LineScanner& scanner, std::uint32_t wrapColumns, std::uint32_t tabWidth,
                            std::uint16_t widths) {
  if (scanner.shrinkCount() == shrinks_ && wrapColumns == wrapColumns_ && tabWidth == tabWidth_ &&
      widths == widths_) {
    return;
  }
  entries_.clear();
  shrinks_ = scanner.shrinkCount();
  wrapColumns_ = wrapColumns;
  tabWidth_ = tabWidth;
  widths_ = widths;
}

void RowCountCache::keepForGeneration(std::uint64_t generation) {
  if (generation == generation_) return;
  entries_.clear();
  generation_ = generation;
}

// The pointer aims into the vector, so it holds only until the next add or clear.
const std::uint32_t* RowCountCache::find(std::uint64_t lineStart) const {
  for (const auto& entry : entries_) {
    if (entry.first == lineStart) return &entry.second;
  }
  return nullptr;
}

void RowCountCache::add(std::uint64_t lineStart, std::uint32_t rows) {
  // A full cache takes no more entries until it is emptied; further lines are simply measured at
  // each call.
  if (entries_.size() < kMaxEntries) entries_.emplace_back(lineStart, rows);
}

TextNavigator::TextNavigator(LineScanner& scanner, RowLayoutCache& layouts, RowCountCache& counts,
                             TabView& view)
    : scanner_(scanner), layouts_(layouts), counts_(counts), view_(view) {}

Result<std::uint64_t> TextNavigator::lastLineEnd(LineScanner& scanner) {
  if (scanner.dataEnd() <= scanner.dataStart()) return scanner.dataStart();
  auto last = scanner.lastLineStart();
  if (!last) return last.error();
  auto line = scanner.lineAt(*last);
  if (!line) return line.error();
  return line->contentEnd;
}

void TextNavigator::setTop(RowPosition position) {
  view_.top = position.lineStart;
  view_.topRow = position.row;
  view_.topValid = true;
}

void TextNavigator::pause() {
  // A second pause keeps the pausedAt of the first.
  if (view_.paused) return;
  view_.paused = true;
  view_.pausedAt = scanner_.dataEnd();
}

Result<std::uint32_t> TextNavigator::rowCount(std::uint64_t lineStart) {
  const std::uint32_t width = wrapWidth();
  if (width == 0) return 1U;
  counts_.prepare(scanner_, width, view_.tabWidth, view_.characterWidths());
  if (const std::uint32_t* known = counts_.find(lineStart)) return *known;
  auto line = scanner_.lineAt(lineStart);
  if (!line) return line.error();
  std::uint32_t rows = 1;
  // Lines longer than one layout piece go through the shared layout cache; shorter ones are
  // decoded and wrapped here in buffers reused between calls.
  if (line->contentEnd - line->start > RowLayout::kPieceBytes) {
    RowWrap wrap;
    wrap.columns = width;
    wrap.cjkColumns = view_.cjkColumns;
    wrap.emojiColumns = view_.emojiColumns;
    auto layout = layouts_.get(scanner_, *line, view_.tabWidth, wrap);
    if (!layout) return layout.error();
    rows = static_cast<std::uint32_t>(std::max<std::size_t>(1, (*layout)->rowStarts.size()));
  } else {
    if (const Status read = readLineText(scanner_, *line, bytes_); !read) return read.error();
    text_.clear();
    decodeLineBytes(scanner_.encoding(), bytes_, text_);
    buildDisplayText(text_, view_.tabWidth, display_, columns_);
    wrapRowStarts(display_, width, rowStarts_, view_.characterWidths());
    rows = static_cast<std::uint32_t>(std::max<std::size_t>(1, rowStarts_.size()));
  }
  // The data's last line may still grow, and with it its rows.
  if (hasTerminator(*line)) counts_.add(lineStart, rows);
  return rows;
}

Result<RowPosition> TextNavigator::moveRows(RowPosition position, std::int64_t count) {
  if (count > 0) {
    std::uint64_t remaining = static_cast<std::uint64_t>(count);
    while (remaining > 0) {
      auto rows = rowCount(position.lineStart);
      if (!rows) return rows.error();
      const std::uint32_t last = *rows - 1;
      // A row past the line's last, as can remain after the wrap width changes, counts as nothing
      // left instead of wrapping below zero.
      const std::uint64_t rest = last > position.row ? last - position.row : 0;
      if (rest >= remaining) {
        position.row += static_cast<std::uint32_t>(remaining);
        break;
      }
      auto line = scanner_.lineAt(position.lineStart);
      if (!line) return line.error();
      if (line->nextStart >= scanner_.dataEnd()) {
        position.row = last;
        break;
      }
      // The extra one is the step onto the next line. From row 1 of a 3-row line, moving 4 uses 2
      // to reach the next line's row 0, and the other 2 end on its row 2.
      remaining -= rest + 1;
      position = {line->nextStart, 0};
    }
    return position;
  }
  std::uint64_t remaining = static_cast<std::uint64_t>(-count);
  while (remaining > 0) {
    if (position.row >= remaining) {
      position.row -= static_cast<std::uint32_t>(remaining);
      break;
    }
    if (position.lineStart <= scanner_.dataStart()) {
      position.row = 0;
      break;
    }
    // Leaving upward costs the rows above plus one: from row 1, going back 3 leaves 1 after
    // landing on the previous line's last row.
    remaining -= std::uint64_t{position.row} + 1;
    auto previous = scanner_.prevLineStart(position.lineStart);
    if (!previous) return previous.error();
    auto rows = rowCount(*previous);
    if (!rows) return rows.error();
    position = {*previous, *rows - 1};
  }
  return position;
}

Result<RowPosition> TextNavigator::lastPageTop(std::uint32_t rows) {
  if (empty()) return RowPosition{scanner_.dataStart(), 0};
  auto last = scanner_.lastLineStart();
  if (!last) return last.error();
  auto lastRows = rowCount(*last);
  if (!lastRows) return lastRows.error();
  // The last row is itself on the page, so a page of 5 goes back 4; zero rows are treated as one.
  // With less data than a page, the walk stops at the first row.
  return moveRows({*last, *lastRows - 1}, -static_cast<std::int64_t>(std::max(rows, 1U) - 1));
}

Result<std::uint64_t> TextNavigator::endTop(std::uint32_t rows) {
  auto top = lastPageTop(rows);
  if (!top) return top.error();
  return top->lineStart;
}

Status TextNavigator::normalizeView() {
  const std::uint64_t start = scanner_.dataStart();
  const std::uint64_t end = scanner_.dataEnd();
  // Without data the end may not exceed the start, and std::clamp needs an upper bound no lower
  // than the lower one.
  view_.caret = std::clamp(view_.caret, start, std::max(start, end));
  view_.anchor = std::clamp(view_.anchor, start, std::max(start, end));
  if (view_.realignCaret) {
    // The request is used up once, even when there is no line to align to.
    view_.realignCaret = false;
    if (!empty()) {
      auto line = scanner_.lineStartOf(std::min(view_.caret, end - 1));
      if (!line) return line.error();
      view_.caret = view_.anchor = *line;
      view_.caretAffinity = false;
    }
  }
  if (view_.caretAtEnd && !view_.paused) {
    auto last = lastLineEnd(scanner_);
    if (!last) return last.error();
    // The anchor follows the end only when nothing is selected; otherwise the selection stretches
    // to the new end.
    if (view_.anchor == view_.caret) view_.anchor = *last;
    view_.caret = *last;
  }
  return ok();
}

Status TextNavigator::topForPage(std::uint32_t rows) {
  if (const Status normal = normalizeView(); !normal) return normal;
  if (empty()) {
    setTop({scanner_.dataStart(), 0});
    return ok();
  }
  // A top that is unset or outside the data moves to the start of the nearest line that exists.
  // The end minus one is used because the end itself is past the last byte.
  if (!view_.topValid || view_.top < scanner_.dataStart() || view_.top >= scanner_.dataEnd()) {
    auto line = scanner_.lineStartOf(std::clamp(view_.top, scanner_.dataStart(), scanner_.dataEnd() - 1));
    if (!line) return line.error();
    setTop({*line, 0});
  }
  auto last = lastPageTop(rows);
  if (!last) return last.error();
  if (!view_.wraps()) {
    view_.topRow = 0;
    last->row = 0;
  } else if (view_.paused) {
    auto count = rowCount(view_.top);
    if (!count) return count.error();
    // A rewrapped line may have fewer rows than the stored one.
    view_.topRow = std::min(view_.topRow, *count - 1);
  }
  // A following view is put on the last page every time; a paused one is only pulled back when it
  // lies beyond it.
  if (!view_.paused || top() > *last) setTop(*last);
  return ok();
}

Status TextNavigator::scrollRows(std::int64_t delta, std::uint32_t rowsPerPage) {
  if (const Status settled = topForPage(rowsPerPage); !settled) return settled;
  // A following view is already at the last page, so there is nothing further down.
  if (delta == 0 || (delta > 0 && !view_.paused)) return ok();
  auto moved = moveRows(top(), delta);
  if (!moved) return moved.error();
  if (delta < 0) {
    // At the very first row nothing moves, and the view is not paused for it.
    if (*moved == top()) return ok();
    pause();
    setTop(*moved);
    return ok();
  }
  auto last = lastPageTop(rowsPerPage);
  if (!last) return last.error();
  // Reaching the last page by scrolling down leaves the view paused.
  setTop(std::min(*moved, *last));
  return ok();
}

// Scrolls as little as needed to show the caret's row: it becomes the top when above the page and
// the bottom row when below. The current top is taken as it stands, without being settled first.
Status TextNavigator::topLineForCaret(std::uint64_t caretLineStart, std::uint32_t rowsPerPage,
                                      std::uint32_t caretRow) {
  const RowPosition caret{caretLineStart, view_.wraps() ? caretRow : 0};
  if (caret < top()) {
    pause();
    setTop(caret);
    return ok();
  }
  const auto span = static_cast<std::int64_t>(std::max(rowsPerPage, 1U) - 1);
  auto lastVisible = moveRows(top(), span);
  if (!lastVisible) return lastVisible.error();
  if (caret <= *lastVisible) return ok();
  // With 10 rows a page and the caret on row 25, the top becomes row 16.
  auto wanted = moveRows(caret, -span);
  if (!wanted) return wanted.error();
  auto last = lastPageTop(rowsPerPage);
  if (!last) return last.error();
  const RowPosition next = std::min(*wanted, *last);
  if (next < top()) pause();
  setTop(next);
  return ok();
}

Result<std::uint32_t> TextNavigator::wrappedRowOf(std::uint64_t offset, bool affinity) {
  if (!view_.wraps()) return 0U;
  // The caret model reads its position from a view, so a copy carries the offset and the real
  // caret stays put.
  TabView probe = view_;
  probe.caret = offset;
  probe.caretAffinity = affinity;
  CaretLineModel model(scanner_, layouts_, probe);
  if (const Status read = model.readCaretLine(); !read) return read.error();
  return model.caretRow();
}

Status TextNavigator::goToFraction(double fraction, std::uint32_t rowsPerPage) {
  if (empty()) {
    setTop({scanner_.dataStart(), 0});
    return ok();
  }
  const double size = static_cast<double>(scanner_.dataEnd() - scanner_.dataStart());
  const auto target =
      scanner_.dataStart() + static_cast<std::uint64_t>(std::llround(size * std::clamp(fraction, 0.0, 1.0)));
  // A fraction of 1 gives the data end, so it is held to the last byte to find the last line.
  auto line = scanner_.lineStartOf(std::min(target, scanner_.dataEnd() - 1));
  if (!line) return line.error();
  auto last = lastPageTop(rowsPerPage);
  if (!last) return last.error();
  RowPosition next{*line, 0};
  if (!view_.wraps()) last->row = 0;
  if (next > *last) next = *last;
  // Landing on the last page does not pause a following view, nor does it resume a paused one.
  if (next != *last) pause();
  setTop(next);
  return ok();
}

Status TextNavigator::goToStart(std::uint32_t rowsPerPage) {
  auto last = lastPageTop(rowsPerPage);
  if (!last) return last.error();
  const bool fitsOnePage = last->lineStart <= scanner_.dataStart() && last->row == 0;
  // When all the data fits on one page the start is already shown, and the view can go on
  // following.
  if (!view_.paused && fitsOnePage) return ok();
  pause();
  setTop({scanner_.dataStart(), 0});
  return ok();
}

Status TextNavigator::showLastPage(std::uint32_t rowsPerPage) {
  auto last = lastPageTop(rowsPerPage);
  if (!last) return last.error();
  if (!view_.wraps()) last->row = 0;
  setTop(*last);
  // A paused view stays paused, but its mark moves up to the present end of the data.
  if (view_.paused) view_.pausedAt = scanner_.dataEnd();
  return ok();
}

}  // namespace qv

/*
 * Turns caret moves into byte offsets by loading the line that holds the caret, with its columns
 * and row starts, and finding the target there. Moves up and down step through the scanner's lines
 * and load the line they reach into a second buffer, so the caret's own line stays available. The
 * moves and clicks here finish in placeCaret, which writes caret, anchor and affinity to the view.
 * Affinity tells apart the two places one offset can show: the end of a row and the start of the
 * next.
 */
#include "app/views/caret/CaretLineModel.h"

#include <algorithm>

#include "app/views/navigation/TextNavigator.h"
#include "documents/records/LineAround.h"

namespace qv {

namespace {

// How far the walks for the lines around a range may go.
constexpr std::uint64_t kCoverLimit = 16'777'216;

// Column 0 and row start 0 are still filled in, so that lookups by unit or row find an entry when
// there is no data.
void loadEmptyLine(std::uint64_t start, LineOffsets& out) {
  out = LineOffsets{};
  out.start = out.textEnd = out.next = out.loadedEnd = start;
  out.columns.assign(1, 0);
  out.rowStarts.assign(1, 0);
}

}  // namespace

CaretLineModel::CaretLineModel(LineScanner& scanner, RowLayoutCache& layouts, TabView& view)
    : scanner_(scanner), layouts_(layouts), view_(view) {}

// Finds the line for the caret as it is shown, not just by offset: with a line starting at 100, a
// caret at 100 belongs to that line, or to the one before when affinity is set.
Result<LineExtent> CaretLineModel::caretLineBounds() {
  const std::uint64_t start = scanner_.dataStart();
  if (dataEnd() <= start) return LineExtent{start, start, start};
  std::uint64_t lineStart = 0;
  // No line holds the data end itself, so the last line is asked for directly.
  if (view_.caret >= dataEnd()) {
    auto last = scanner_.lastLineStart();
    if (!last) return last.error();
    lineStart = *last;
  } else {
    const std::uint64_t position = std::max(view_.caret, start);
    auto holding = scanner_.lineStartOf(position);
    if (!holding) return holding.error();
    lineStart = *holding;
    // The first line has none before it, hence the test against the data start.
    if (lineStart == position && view_.caretAffinity && position > start) {
      auto previous = scanner_.prevLineStart(position);
      if (!previous) return previous.error();
      lineStart = *previous;
    }
  }
  return scanner_.lineAt(lineStart);
}

Status CaretLineModel::readLine(std::uint64_t lineStart, LineRequest request, std::uint64_t value,
                                LineOffsets& out) {
  if (dataEnd() <= scanner_.dataStart()) {
    loadEmptyLine(scanner_.dataStart(), out);
    return ok();
  }
  auto line = scanner_.lineAt(lineStart);
  if (!line) return line.error();
  return loadLineOffsets(scanner_, layouts_, *line, request, value, view_.tabWidth, wrapWidth(),
                         view_.characterWidths(), out);
}

Status CaretLineModel::readCaretLine() {
  auto bounds = caretLineBounds();
  if (!bounds) return bounds.error();
  if (dataEnd() <= scanner_.dataStart()) {
    loadEmptyLine(scanner_.dataStart(), line_);
    return ok();
  }
  return loadLineOffsets(scanner_, layouts_, *bounds, LineRequest::AroundOffset, view_.caret, view_.tabWidth,
                         wrapWidth(), view_.characterWidths(), line_);
}

// `line.start` goes in by value, so the same line can be both the source of the call and its
// output.
Status CaretLineModel::readAround(LineOffsets& line, std::uint64_t position) {
  return readLine(line.start, LineRequest::AroundOffset, position, line);
}

// Only a line loaded through the layout may hold a mere window of its columns. A column outside
// that window loads the line again around it, which makes earlier unit indexes into the line
// invalid.
Status CaretLineModel::ensureCovers(LineOffsets& line, std::uint32_t column) {
  if (!line.viaLayout || (column >= line.firstColumn() && column <= line.lastColumn())) return ok();
  return readLine(line.start, LineRequest::AroundColumn, column, line);
}

Status CaretLineModel::ensureCovers(std::uint32_t column) {
  return ensureCovers(line_, column);
}

// The caret can lie past the loaded part, for instance behind the text in the terminator, so it is
// limited before the lookup.
std::size_t CaretLineModel::caretUnit() const {
  return line_.unitAt(std::clamp(view_.caret, line_.start, line_.loadedEnd));
}

// A column that starts a row also ends the row above; affinity picks between the two.
std::uint32_t CaretLineModel::caretRow() const {
  return rowOfColumn(line_.rowStarts, line_.columnOf(caretUnit()), view_.caretAffinity);
}

Status CaretLineModel::placeCaret(std::uint64_t offset, bool affinity, bool extend, bool keepGoal) {
  const std::uint64_t start = scanner_.dataStart();
  // The inner max keeps the clamp's bounds in order if the data end lies below the data start.
  offset = std::clamp(offset, start, std::max(start, dataEnd()));
  view_.caret = offset;
  // Moving the anchor along empties the selection; leaving it extends the selection to the new
  // caret.
  if (!extend) view_.anchor = offset;
  view_.caretAffinity = affinity;
  if (!keepGoal) view_.goalColumnKnown = false;
  view_.caretAtEnd = false;
  // Only a caret this near the end can be past the last line's text, so farther ones read nothing.
  if (dataEnd() - offset <= 2 * scanner_.maxLineLength() + 8) {
    auto last = TextNavigator::lastLineEnd(scanner_);
    if (!last) return last.error();
    // An offset within the last line's terminator counts as the end too.
    view_.caretAtEnd = offset >= *last;
  }
  return ok();
}

// Rounds the offset to a place where a caret can stand and keeps the affinity only where that
// place really shows twice.
Status CaretLineModel::caretFromOffset(std::uint64_t offset, bool affinity, bool extend) {
  const std::uint64_t start = scanner_.dataStart();
  if (dataEnd() <= start) return placeCaret(start, false, extend, false);
  offset = std::clamp(offset, start, dataEnd());
  std::uint64_t lineStart = 0;
  if (offset >= dataEnd()) {
    auto last = scanner_.lastLineStart();
    if (!last) return last.error();
    lineStart = *last;
  } else {
    auto holding = scanner_.lineStartOf(offset);
    if (!holding) return holding.error();
    lineStart = *holding;
    if (lineStart == offset && affinity && offset > start) {
      // The previous line is taken only if this one continues it, as a piece of an overlong line
      // does. After a real line break the caret stays at the start of its own line.
      auto continues = scanner_.continuesLine(offset);
      if (!continues) return continues.error();
      if (*continues) {
        auto previous = scanner_.prevLineStart(offset);
        if (!previous) return previous.error();
        lineStart = *previous;
      }
    }
  }
  if (const Status read = readLine(lineStart, LineRequest::AroundOffset, offset, line_); !read) return read;
  // Within a terminator the caret goes back to the text: with text ending at 120 and the next line
  // at 122, offset 121 becomes 120.
  const std::uint64_t position = std::min(offset, line_.textEnd);
  std::size_t unit = line_.unitAt(position);
  if (unit > 0 && line_.byteOffsetOf(unit) > position) --unit;  // inside a character: its start
  // The second half of a surrogate pair is no place for a caret either.
  unit = line_.backOverLowSurrogates(unit);
  const std::uint64_t placed = line_.byteOffsetOf(unit);
  // Two cases keep it: the end of a piece whose line goes on, and a wrapped row's start other than
  // column 0.
  bool keep = false;
  if (affinity) {
    if (placed >= line_.textEnd) {
      keep = continuesBeforeEnd(line_);
    } else if (view_.wraps()) {
      const std::uint32_t column = line_.columnOf(unit);
      const auto& rows = line_.rowStarts;
      keep = column > 0 && std::binary_search(rows.begin(), rows.end(), column);
    }
  }
  return placeCaret(placed, keep, extend, false);
}

// Walks one row at a time, within the line while it has rows and then into its neighbour. Running
// out of data part way keeps the rows already covered.
Status CaretLineModel::moveByRows(std::int64_t rows, bool extend) {
  if (const Status read = readCaretLine(); !read) return read;
  const std::uint32_t caretRowIndex = caretRow();
  const std::uint32_t caretColumn = line_.columnOf(caretUnit());
  // Counted from the start of the row, unlike in moveVertically, where it counts from the line's
  // start. With rows at 0, 80 and 160, a caret in column 95 gives goal 15.
  const std::int32_t goal = view_.goalColumnKnown
                                ? view_.goalColumn
                                : static_cast<std::int32_t>(caretColumn - line_.rowStarts[caretRowIndex]);
  // Points at the caret's line until the walk leaves it, then at `other_`, which each further line
  // overwrites.
  LineOffsets* at = &line_;
  std::uint32_t row = caretRowIndex;
  bool moved = false;
  for (std::int64_t remaining = rows > 0 ? rows : -rows; remaining > 0; --remaining) {
    if (rows > 0) {
      if (row + 1 < at->rowStarts.size()) {
        ++row;
      } else if (at->next < dataEnd()) {
        const std::uint64_t next = at->next;
        if (const Status read = readLine(next, LineRequest::AroundStart, 0, other_); !read) return read;
        at = &other_;
        row = 0;
      } else {
        break;
      }
    } else if (row > 0) {
      --row;
    } else if (at->start > scanner_.dataStart()) {
      auto previous = scanner_.prevLineStart(at->start);
      if (!previous) return previous.error();
      // Loaded around its end because the walk upwards enters a line at its last row.
      if (const Status read = readLine(*previous, LineRequest::AroundEnd, 0, other_); !read) return read;
      at = &other_;
      row = static_cast<std::uint32_t>(other_.rowStarts.size() - 1);
    } else {
      break;
    }
    moved = true;
  }
  // With no row further down the caret goes to the end of the text, with none further up to the
  // start of its row; both drop the goal column.
  if (!moved) {
    if (rows > 0) return placeCaret(line_.textEnd, false, extend, false);
    const std::uint32_t rowStart = line_.rowStarts[caretRowIndex];
    if (const Status covered = ensureCovers(rowStart); !covered) return covered;
    return placeCaret(line_.byteOffsetOf(line_.unitAtColumn(rowStart)), false, extend, false);
  }
  const std::uint32_t rowStart = at->rowStarts[row];
  const bool lastRow = row + 1 >= at->rowStarts.size();
  const std::uint32_t rowEnd = lastRow ? at->totalColumns : at->rowStarts[row + 1];
  const std::uint32_t column =
      std::min<std::uint32_t>(rowStart + static_cast<std::uint32_t>(std::max(goal, 0)), rowEnd);
  // The row starts may reach beyond the loaded window, so the column's part is loaded before it is
  // turned into a unit.
  if (const Status covered = ensureCovers(*at, column); !covered) return covered;
  const std::size_t unit = at->unitAtColumn(column);
  // With rows at 0, 80 and 150, goal 75 on the second row gives min(155, 150) = 150, which is also
  // the third row's start. Affinity keeps the caret on the second row.
  const bool atRowEnd = !lastRow && at->columnOf(unit) >= rowEnd;
  view_.goalColumn = goal;
  view_.goalColumnKnown = true;
  // The goal is kept here, so passing a short row does not lose the column for the next move.
  return placeCaret(at->byteOffsetOf(unit), atRowEnd, extend, true);
}

Status CaretLineModel::moveVertically(std::int64_t count, bool extend) {
  if (view_.wraps()) return moveByRows(count, extend);
  if (const Status read = readCaretLine(); !read) return read;
  const std::int32_t goal =
      view_.goalColumnKnown ? view_.goalColumn : static_cast<std::int32_t>(line_.columnOf(caretUnit()));
  // Lines passed on the way are only measured; just the one reached is loaded with its columns. A
  // count of 10 with three lines left moves three.
  std::uint64_t target = line_.start;
  std::uint64_t targetNext = line_.next;
  std::int64_t steps = 0;
  for (; count > 0 && steps < count && targetNext < dataEnd(); ++steps) {
    auto line = scanner_.lineAt(targetNext);
    if (!line) return line.error();
    target = line->start;
    targetNext = line->nextStart;
  }
  for (; count < 0 && steps < -count && target > scanner_.dataStart(); ++steps) {
    auto previous = scanner_.prevLineStart(target);
    if (!previous) return previous.error();
    target = *previous;
  }
  if (steps == 0) {
    if (count < 0) return placeCaret(line_.start, false, extend, false);
    return placeCaret(line_.textEnd, continuesBeforeEnd(line_), extend, false);
  }
  const auto column = static_cast<std::uint32_t>(std::max(goal, 0));
  if (const Status read = readLine(target, LineRequest::AroundColumn, column, other_); !read) return read;
  const std::uint64_t placed = other_.byteOffsetOf(other_.unitAtColumn(column));
  view_.goalColumn = goal;
  view_.goalColumnKnown = true;
  // At the end of a piece whose line goes on, the offset is also the next piece's start, so
  // affinity holds the caret on the line moved to.
  return placeCaret(placed, placed >= other_.textEnd && continuesBeforeEnd(other_), extend, true);
}

Result<CoveredLines> linesCovering(LineScanner& scanner, std::uint64_t begin, std::uint64_t end) {
  auto first = findLineAround(scanner, begin, kCoverLimit);
  if (!first) return first.error();
  // Taken before `end - 1` is formed, which would wrap round for an empty range at 0.
  if (begin >= end) {
    if (!*first) return CoveredLines{};
    return CoveredLines{(*first)->start, (*first)->contentEnd, true};
  }
  // `end` is exclusive: for [10, 20) byte 19 is looked up, so a line starting at 20 is not
  // included.
  auto last = findLineAround(scanner, end - 1, kCoverLimit);
  if (!last) return last.error();
  if (!*first || !*last) return CoveredLines{};
  return CoveredLines{(*first)->start, std::max((*first)->contentEnd, (*last)->contentEnd), true};
}

}  // namespace qv

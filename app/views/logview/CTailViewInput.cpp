// Caret, selection, keyboard, mouse, wheel and scroll bars of the log view.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "app/views/caret/CaretLineModel.h"
#include "app/views/logview/CTailView.h"
#include "app/views/services/ViewTrace.h"
#include "core/base/Format.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/log/AppLog.h"
#include "documents/layout/LineColumns.h"

namespace qv::app {

namespace {

// Qt reports wheel angles in eighths of a degree, and 120 of them make one step of an ordinary
// wheel.
constexpr int kWheelNotch = 120;
constexpr int kDefaultWheelLines = 3;
constexpr int kHorizontalNotchColumns = 4;
// Stays below the 32-bit limit, so hitTest can narrow its 64-bit column without wrapping.
constexpr std::uint32_t kMaxHitColumn = 1'000'000'000;

// The follow state's number, as the view state keeps it: 0 live, 1 paused.
std::u16string_view modeText(bool paused) {
  // The diagnostics line prints these digits, so the mapping must keep to the numbers of the view
  // state.
  return paused ? u"1" : u"0";
}

}  // namespace

// A failed step is logged and not passed on; the mode check, the repaint and the notice to the
// host follow either way, so a change the step made before it failed still reaches the screen.
void CTailView::afterNavigation(const Status& result, bool wasPaused, TabView& view) {
  if (!result) appLogDebug(LogCategory::Monitoring, u"Navigation failed: " + errorText(result.error()));
  if (view.paused != wasPaused) {
    writeDiagnosticFormatted(u"view {}: mode {} -> {} (navigation)", viewId_, modeText(wasPaused),
                             modeText(view.paused));
  }
  invalidateLogView();
  host_.onViewStateChanged(viewId_);
}

// Shared path of the scroll commands. Without a document the step is not run and the host hears
// nothing.
void CTailView::navigate(const std::function<Status(TextNavigator&)>& step) {
  Bound bound = currentDocument();
  if (!bound) return;
  TabView& view = *bound.target.view;
  // Copied before the step runs, because the navigator works on this same view; afterNavigation
  // compares the copy with the value the step leaves behind.
  const bool wasPaused = view.paused;
  TextNavigator navigator(*bound.document.scanner, layouts_, counts_, view);
  afterNavigation(step(navigator), wasPaused, view);
}

// A negative delta goes toward the start of the document and a positive one toward its end.
void CTailView::scrollByLines(std::int64_t delta) {
  navigate([&](TextNavigator& navigator) { return navigator.scrollRows(delta, rowsPerPage()); });
}

void CTailView::seekFraction(double fraction) {
  navigate([&](TextNavigator& navigator) { return navigator.goToFraction(fraction, rowsPerPage()); });
}

void CTailView::goToStart() {
  navigate([&](TextNavigator& navigator) { return navigator.goToStart(rowsPerPage()); });
}

void CTailView::goToEnd() {
  navigate([&](TextNavigator& navigator) { return navigator.showLastPage(rowsPerPage()); });
}

// Works without the navigator, since only hScroll changes. Wrapped rows have no horizontal scroll,
// so the call then does nothing.
void CTailView::scrollColumns(std::int64_t delta) {
  Bound bound = currentDocument();
  if (!bound || bound.target.view->wraps()) return;
  TabView& view = *bound.target.view;
  // The limit comes from the longest row of the last paint plus four spare columns: 200 characters
  // in 80 visible columns give 124. The signed casts keep short rows from wrapping to a huge
  // number, and the outer max turns them into 0.
  const std::int64_t most = std::max<std::int64_t>(0, static_cast<std::int64_t>(shownRows_.maxTextLength) -
                                                          static_cast<std::int64_t>(visibleColumns()) + 4);
  const std::int64_t wanted = std::max<std::int64_t>(0, static_cast<std::int64_t>(view.hScroll) + delta);
  // A scroll already past the limit, as when shorter rows came into view, is kept and not pulled
  // back: with a limit of 124 and hScroll at 150, a delta of 10 leaves 150 and a delta of -10
  // gives 140. From 120, a delta of 10 stops at 124.
  view.hScroll =
      static_cast<std::uint32_t>(std::min(std::max(most, static_cast<std::int64_t>(view.hScroll)), wanted));
  invalidateLogView();
}

// The result doubles as the index of the shown row that is now on top: with unwrapped lines
// starting at 0, 100 and 200 and a top of 200 it is 2. A top above the first shown row gives
// nothing, so a move upward ends in a whole repaint.
std::optional<std::uint64_t> CTailView::rowsMovedSinceShown(const TabView& view) const {
  const std::uint64_t count = std::min<std::uint64_t>(shownRows_.count, shownRows_.rows.size());
  std::uint32_t rowInLine = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const VisibleRow& row = shownRows_.rows[i];
    rowInLine = i > 0 && shownRows_.rows[i - 1].lineStart == row.lineStart ? rowInLine + 1 : 0;
    if (row.lineStart == view.top && rowInLine == view.topRow) return i;
    // A top inside a line (a jump to a match) shows that line from its start when rows are lines.
    if (!view.wraps() && row.lineStart < view.top && view.top < row.nextLine) return i;
    // Rows stand in file order, so once a line starts beyond the top no later row can match.
    if (row.lineStart > view.top) break;
  }
  return std::nullopt;
}

// Compares the view's new state with the last painted frame, collects the rows that differ in the
// coordinates they have after the move, then shifts the pixels and asks for a paint of those rows.
// Whenever the old frame cannot serve as a base, it falls back to invalidateLogView.
void CTailView::invalidateCaretMove() {
  const Bound bound = currentDocument();
  // A second caret move before the paint cannot be added to the first: the pixels may have been
  // shifted already, so shownRows_ no longer tells where they are. It takes the whole repaint
  // instead.
  if (!bound || !shownFrameValid_ || partialPending_ || !isVisible()) return invalidateLogView();
  const TabView& view = *bound.target.view;
  const std::optional<std::uint64_t> movedSince = view.topValid ? rowsMovedSinceShown(view) : std::nullopt;
  if (!movedSince) return invalidateLogView();
  const std::uint64_t moved = *movedSince;
  const std::uint64_t count = std::min<std::uint64_t>(shownRows_.count, shownRows_.rows.size());
  const float height = rowHeight();
  // Three rows of 18 pixels shift by 54 and can be moved; three rows of 17.5 give 52.5 and are
  // painted again by the check below, which also wants at least two of the old rows to stay.
  const float shift = static_cast<float>(moved) * height;
  const qreal ratio = viewport()->devicePixelRatioF();
  // Pixels move by whole pixels only: rows of a fractional height are painted again.
  if (moved + 2 > count || shift != std::floor(shift) || ratio != std::floor(ratio) ||
      shownRows_.generation != bound.document.generation ||
      shownFrame_.firstColumn != (view.wraps() ? 0 : view.hScroll))
    return invalidateLogView();
  // The rows of the last frame that change their look: the caret's, the band's and the highlighted.
  const auto inRange = [](const VisibleRow& row, std::uint64_t begin, std::uint64_t end) {
    // Both ends count as touching, and the order of begin and end does not matter because the
    // caret may lie before the anchor. With caret and anchor at 150, the rows 100 to 150 and 150
    // to 200 both match; one row too many is merely painted again.
    return row.lineStart <= std::max(begin, end) && std::min(begin, end) <= row.nextLine;
  };
  QRegion rows;
  // Takes row numbers of the old frame and turns them into places after the shift. With four rows
  // moved, old rows 3 to 5 become 0 to 1, since row 3 has left the screen; a range wholly above
  // the new top is dropped.
  const auto addOld = [&](std::uint64_t first, std::uint64_t last) {
    if (last < moved) return;
    rows += rowsRect(std::max(first, moved) - moved, last - moved);
  };
  if (shownFrame_.caretInFrame) addOld(shownFrame_.caretRow, shownFrame_.caretRow);
  if (shownFrame_.showBand) addOld(shownFrame_.bandFirstRow, shownFrame_.bandLastRow);
  // Finds the first row whose line ends beyond the caret, which relies on the rows being in file
  // order. A caret at the very end of the last shown line finds none and is handled by the
  // caretShown check after the loop.
  const auto caretLine = std::lower_bound(
      shownRows_.rows.begin(), shownRows_.rows.begin() + static_cast<std::ptrdiff_t>(count), view.caret,
      [](const VisibleRow& row, std::uint64_t caret) { return row.nextLine <= caret; });
  bool caretShown = false;
  for (std::uint64_t i = 0; i < count; ++i) {
    const VisibleRow& row = shownRows_.rows[i];
    // Compared by line and not by row, so all wrapped rows of the caret's line are repainted.
    const bool caretRow = caretLine != shownRows_.rows.begin() + static_cast<std::ptrdiff_t>(count) &&
                          row.lineStart == caretLine->lineStart;
    // The highlights stored in the row cover what the last paint drew and may now vanish; the
    // ranges from the view cover what is to appear. Leaving out either would leave stale or
    // missing marks on screen.
    const bool highlighted = !row.highlights.empty() || inRange(row, view.caret, view.anchor) ||
                             (view.searchShown && inRange(row, view.searchStart, view.searchEnd)) ||
                             (view.markShown && inRange(row, view.markStart, view.markEnd));
    // Rows above the new top do not count, as they are no longer on screen.
    if (caretRow && i >= moved) caretShown = true;
    if (caretRow || highlighted) addOld(i, i);
  }
  // The caret's line among the rows that stay, or below them where the moved pixels leave new rows.
  if (!caretShown && (count == 0 || view.caret < shownRows_.rows[count - 1].nextLine || moved == 0))
    return invalidateLogView();
  // Below the rows that stay come rows that were not shown: the moved pixels leave less than a row
  // there when the view's height is not a whole number of rows.
  if (moved > 0)
    rows += QRect(0, rowsRect(count - moved, count - moved).top(), viewport()->width(), viewport()->height());
  // A move that pauses a following view changes its badge.
  if (shownFrame_.live == view.paused) rows += renderer_.badgeBand(viewport()->size()).toAlignedRect();
  // The banner and the badge stay where they are while the rows under them move.
  const QRect overlays = renderer_.overlayArea().toAlignedRect();
  if (moved > 0 && !overlays.isEmpty()) {
    rows += overlays;
    // The shift also carries the painted overlay up with the rows, so the place where that copy
    // lands must be repainted as well as the overlay's own place.
    rows += overlays.translated(0, -static_cast<int>(shift));
  }
  partialPending_ = true;
  viewTrace(kTraceInvalidate, viewId_, 0);
  if (moved > 0) {
    movedRows_ = moved;
    // The region was built for the positions after the move, so the pixels are shifted first and
    // the update is asked for afterwards.
    viewport()->scroll(0, -static_cast<int>(shift));
  }
  viewport()->update(rows);
}

// Common end of the keyboard moves and jumps, called once the caret has its new place: settles the
// mode, scrolls the caret's row into view, repaints and tells the host. It does not undo the caret
// move if scrolling fails.
void CTailView::caretTail(Bound& bound, bool pageMove, std::int64_t pageRows) {
  TabView& view = *bound.target.view;
  LineScanner& scanner = *bound.document.scanner;
  // A following view whose caret is still at the end goes on following; any other caret place
  // pauses it and records how far the data reached at that moment.
  if (!view.paused && !view.caretAtEnd) {
    view.paused = true;
    view.pausedAt = scanner.dataEnd();
  }
  TextNavigator navigator(scanner, layouts_, counts_, view);
  Status kept = ok();
  // The page scroll comes before the caret's row is looked up, so topLineForCaret corrects the
  // scrolled position and not the old one. If the scroll fails, the lookup is skipped and the
  // first error is the one logged.
  if (pageMove) kept = navigator.scrollRows(pageRows, rowsPerPage());
  if (kept) {
    auto row = navigator.wrappedRowOf(view.caret, view.caretAffinity);
    CaretLineModel model(scanner, layouts_, view);
    auto line = model.caretLineBounds();
    if (!row)
      kept = row.error();
    else if (!line)
      kept = line.error();
    else
      kept = navigator.topLineForCaret(line->start, rowsPerPage(), *row);
  }
  if (!kept) appLogDebug(LogCategory::Monitoring, u"Navigation failed: " + errorText(kept.error()));
  revealCaret_ = true;
  restartCaretBlink();
  if (pageMove)
    invalidateLogView();
  else
    invalidateCaretMove();
  host_.onViewStateChanged(viewId_);
}

// Finds the caret's row again under the new wrap setting and fits the top to it. Unlike caretTail
// it leaves the paused state alone, because the caret itself did not move.
void CTailView::reanchorAfterWrapChange() {
  Bound bound = currentDocument();
  if (!bound) return;
  TabView& view = *bound.target.view;
  LineScanner& scanner = *bound.document.scanner;
  TextNavigator navigator(scanner, layouts_, counts_, view);
  const auto row = navigator.wrappedRowOf(view.caret, view.caretAffinity);
  CaretLineModel model(scanner, layouts_, view);
  const auto line = model.caretLineBounds();
  if (!row || !line) return;
  if (const Status kept = navigator.topLineForCaret(line->start, rowsPerPage(), *row); !kept)
    appLogDebug(LogCategory::Monitoring, u"Navigation failed: " + errorText(kept.error()));
  revealCaret_ = true;
  invalidateLogView();
  host_.onViewStateChanged(viewId_);
}

// The model changes the caret in the view state, and caretTail then brings the screen in line with
// it. After a failed move it returns early, so the view is neither paused, scrolled nor repainted.
void CTailView::moveCaret(CaretMovement movement, bool extend) {
  Bound bound = currentDocument();
  if (!bound) return;
  CaretLineModel model(*bound.document.scanner, layouts_, *bound.target.view);
  Status moved = ok();
  switch (movement) {
    case CaretMovement::CharLeft:
      moved = model.moveByCharacter(-1, extend);
      break;
    case CaretMovement::CharRight:
      moved = model.moveByCharacter(1, extend);
      break;
    case CaretMovement::WordLeft:
      moved = model.moveByWord(-1, extend);
      break;
    case CaretMovement::WordRight:
      moved = model.moveByWord(1, extend);
      break;
    case CaretMovement::LineStart:
      moved = model.moveToLineStart(extend);
      break;
    case CaretMovement::LineEnd:
      moved = model.moveToLineEnd(extend);
      break;
    case CaretMovement::DocumentStart:
      moved = model.moveToDocumentStart(extend);
      break;
    case CaretMovement::DocumentEnd:
      moved = model.moveToDocumentEnd(extend);
      break;
    case CaretMovement::LineUp:
      moved = model.moveVertically(-1, extend);
      break;
    case CaretMovement::LineDown:
      moved = model.moveVertically(1, extend);
      break;
  }
  if (!moved) {
    appLogDebug(LogCategory::Monitoring, u"Caret movement failed: " + errorText(moved.error()));
    return;
  }
  caretTail(bound, false, 0);
}

void CTailView::moveCaretToOffset(std::uint64_t offset) {
  Bound bound = currentDocument();
  if (!bound) return;
  CaretLineModel model(*bound.document.scanner, layouts_, *bound.target.view);
  // The two flags are affinity and extend, as clickAt passes them; a jump asks for neither.
  if (const Status placed = model.caretFromOffset(offset, false, false); !placed) {
    appLogDebug(LogCategory::Monitoring, u"Caret movement failed: " + errorText(placed.error()));
    return;
  }
  caretTail(bound, false, 0);
}

// The same row count goes to the caret and, through caretTail, to the scroll, so the caret keeps
// about the same height on screen unless the document's start or end cuts one of them short.
void CTailView::moveCaretByPage(std::int64_t rows, bool extend) {
  Bound bound = currentDocument();
  if (!bound) return;
  CaretLineModel model(*bound.document.scanner, layouts_, *bound.target.view);
  if (const Status moved = model.moveVertically(rows, extend); !moved) {
    appLogDebug(LogCategory::Monitoring, u"Caret movement failed: " + errorText(moved.error()));
    return;
  }
  caretTail(bound, true, rows);
}

void CTailView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  // This list must match the cases of OnKeyDown: a key added here alone would be accepted and then
  // do nothing, and one added there alone would not arrive.
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      OnKeyDown(event->key(), modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier);
      event->accept();
      return;
    default:
      // Go Live, Pause, Find and the rest are the main frame's.
      QAbstractScrollArea::keyPressEvent(event);
  }
}

void CTailView::OnKeyDown(int key, bool ctrl, bool shift) {
  // One row of the old page stays visible for orientation: 40 rows give a step of 39. The cast to
  // signed comes before the subtraction, so a page of 0 rows gives -1 and is raised to 1 and does
  // not wrap around.
  const std::int64_t page = std::max<std::int64_t>(static_cast<std::int64_t>(rowsPerPage()) - 1, 1);
  switch (key) {
    case Qt::Key_Escape: {
      Bound bound = currentDocument();
      if (!bound) return;
      TabView& view = *bound.target.view;
      // An anchor equal to the caret is an empty selection; the caret and the scroll position stay
      // as they are.
      view.anchor = view.caret;
      view.searchShown = false;
      view.markShown = false;
      invalidateLogView();
      host_.onViewStateChanged(viewId_);
      return;
    }
    case Qt::Key_PageUp:
      moveCaretByPage(-page, shift);
      return;
    case Qt::Key_PageDown:
      moveCaretByPage(page, shift);
      return;
    case Qt::Key_Home:
      moveCaret(ctrl ? CaretMovement::DocumentStart : CaretMovement::LineStart, shift);
      return;
    case Qt::Key_End:
      moveCaret(ctrl ? CaretMovement::DocumentEnd : CaretMovement::LineEnd, shift);
      return;
    case Qt::Key_Left:
      moveCaret(ctrl ? CaretMovement::WordLeft : CaretMovement::CharLeft, shift);
      return;
    case Qt::Key_Right:
      moveCaret(ctrl ? CaretMovement::WordRight : CaretMovement::CharRight, shift);
      return;
    case Qt::Key_Up:
      // With Ctrl the view scrolls and the caret stays behind, so this goes through navigate and
      // not through caretTail.
      if (ctrl)
        scrollByLines(-1);
      else
        moveCaret(CaretMovement::LineUp, shift);
      return;
    case Qt::Key_Down:
      if (ctrl)
        scrollByLines(1);
      else
        moveCaret(CaretMovement::LineDown, shift);
      return;
    default:
      return;
  }
}

// Works on the rows of the last paint, so a point means the text the user sees there even if the
// file has grown since. A point above the rows gives the start of the first row's line, and one
// below them the end of the last row's line.
HitPosition CTailView::hitTest(QPointF point) {
  Bound bound = currentDocument();
  if (!bound || shownRows_.count == 0) return {};
  TabView& view = *bound.target.view;
  if (point.y() < 0) return {shownRows_.rows.front().lineStart, false};
  const float rowHeight = context_.metrics.lineHeight > 0 ? context_.metrics.lineHeight : 16.0f;
  // Truncation picks the row: y = 40 with rows of 18 pixels is row 2. The check for a negative y
  // must come first, as a negative quotient has no unsigned value.
  const auto index = static_cast<std::uint64_t>(point.y() / rowHeight);
  if (index >= shownRows_.count) {
    const VisibleRow& last = shownRows_.rows[shownRows_.count - 1];
    return {last.lineEnd, false};
  }
  const VisibleRow& row = shownRows_.rows[index];
  const bool wrapped = view.wraps();
  const RowGeometry geometry = renderer_.rowGeometry(row, wrapped ? 0 : view.hScroll, textLeft_,
                                                     static_cast<float>(viewport()->width()));
  // The geometry counts columns from the row's own start, so the row's offset within its line is
  // added, in 64 bits so that the sum cannot wrap.
  std::uint64_t column = std::uint64_t{geometry.columnAt(static_cast<float>(point.x()))} +
                         (wrapped ? row.startChar : row.startColumn);
  bool affinity = false;
  const std::uint64_t rowEnd = std::uint64_t{row.startChar} + row.text.size();
  // The end of a wrapped row is also the start of the next one. A row from character 80 with 80
  // characters turns column 170 into 160, and the affinity keeps the caret at the end of the row
  // that was clicked.
  if (wrapped && row.hasMore && column >= rowEnd) {
    column = rowEnd;
    affinity = true;
  }
  column = std::min<std::uint64_t>(column, kMaxHitColumn);
  const LineExtent line{row.lineStart, row.lineEnd, row.nextLine};
  auto position = positionAtColumn(*bound.document.scanner, layouts_, line,
                                   static_cast<std::uint32_t>(column), view.tabWidth);
  if (!position) return {row.lineStart, false};
  // Here the line ends without a line break although data follows, so its end and the start of the
  // next line are the same offset. The affinity tells the two apart, as for wrapped rows.
  if (*position == row.lineEnd && row.lineEnd == row.nextLine &&
      row.nextLine < bound.document.scanner->dataEnd()) {
    affinity = true;
  }
  return {*position, affinity};
}

// Does not go through caretTail, so no row is scrolled into view here. A failed placement is
// logged, and the repaint and the notice to the host still follow.
void CTailView::clickAt(QPointF point, bool extend) {
  const HitPosition hit = hitTest(point);
  Bound bound = currentDocument();
  if (!bound) return;
  CaretLineModel model(*bound.document.scanner, layouts_, *bound.target.view);
  if (const Status placed = model.caretFromOffset(hit.position, hit.affinity, extend); !placed) {
    appLogDebug(LogCategory::Monitoring, u"Caret movement failed: " + errorText(placed.error()));
  }
  restartCaretBlink();
  invalidateLogView();
  host_.onViewStateChanged(viewId_);
}

// Lets a drag outside the viewport select up to its edge. With 20 rows of 18 pixels, y stops at
// 359, which is row 19; 360 would already count as below them. The max keeps the upper bound from
// falling under the lower one at height 0, which std::clamp does not allow.
QPointF CTailView::clampToClient(QPointF point) const {
  return {std::clamp<qreal>(point.x(), 0, viewport()->width()),
          std::clamp<qreal>(point.y(), 0, std::max(0, viewport()->height() - 1))};
}

// The distance from the edge sets direction and speed: with rows of 18 pixels, 1 pixel above gives
// -1, 40 pixels above give -3 and 40 pixels below give 3.
void CTailView::autoScrollFrom(QPointF point) {
  const float rowHeight = context_.metrics.lineHeight > 0 ? context_.metrics.lineHeight : 16.0f;
  const auto y = static_cast<float>(point.y());
  const auto height = static_cast<float>(viewport()->height());
  if (y < 0) {
    autoScrollRows_ = static_cast<int>(y / rowHeight) - 1;
  } else if (y > height) {
    autoScrollRows_ = static_cast<int>((y - height) / rowHeight) + 1;
  } else {
    autoScrollRows_ = 0;
  }
  QTimer& timer = *timers_[kDragTimer - 1];
  // A running timer is left alone, because starting it again would restart its interval and steady
  // mouse movement could hold off the scrolling.
  if (autoScrollRows_ != 0 && !timer.isActive()) timer.start();
  if (autoScrollRows_ == 0) timer.stop();
}

void CTailView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  // Comes before the document check, so a click on a view without a document still takes the
  // focus.
  setFocus(Qt::MouseFocusReason);
  if (!currentDocument()) return;
  clickAt(event->position(), event->modifiers() & Qt::ShiftModifier);
  // Set after the click, which places the anchor that the following moves extend from.
  dragging_ = true;
}

void CTailView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  // Needs the raw point, since a clamped one would not lie outside and the auto-scroll would not
  // start; the click after it needs the clamped one.
  autoScrollFrom(event->position());
  clickAt(clampToClient(event->position()), true);
}

// Ends the auto-scroll too, which would otherwise go on with the mouse at rest outside the view.
// Releasing another button leaves the drag running.
void CTailView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  autoScrollRows_ = 0;
  timers_[kDragTimer - 1]->stop();
}

void CTailView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Bound bound = currentDocument();
  if (!bound) return;
  const HitPosition hit = hitTest(event->position());
  TabView& view = *bound.target.view;
  auto word = wordAt(*bound.document.scanner, layouts_, hit.position, view.tabWidth);
  if (!word) {
    appLogDebug(LogCategory::Monitoring, u"Caret movement failed: " + errorText(word.error()));
    return;
  }
  // No word at this place: the caret and selection stay as they were.
  if (word->begin == word->end) return;
  view.anchor = word->begin;
  view.caret = word->end;
  // The caret is set directly and not through CaretLineModel, so the fields that depend on its old
  // place are reset by hand.
  view.caretAtEnd = false;
  view.goalColumnKnown = false;
  restartCaretBlink();
  invalidateLogView();
  host_.onViewStateChanged(viewId_);
}

void CTailView::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPoint delta = event->angleDelta();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (modifiers & Qt::ControlModifier) {
    // Zooms by one step per event, whatever the size of the angle.
    if (delta.y() != 0) host_.zoomFont(delta.y() > 0 ? 1 : -1);
    return;
  }
  int vertical = delta.y();
  int horizontal = delta.x();
  if (modifiers & Qt::ShiftModifier) {
    // With Shift, turning the wheel toward the user (negative y) gives a positive value and
    // scrolls right.
    horizontal = -vertical;
    vertical = 0;
  }
  if (vertical != 0) {
    // Fine wheels send parts of a notch, which add up here: three events of 50 make 150, so one
    // notch is used and 30 stays for the next event. Division truncates toward zero, so the other
    // direction works alike with -150 and -30.
    wheelRemainder_ += vertical;
    const int notches = wheelRemainder_ / kWheelNotch;
    wheelRemainder_ -= notches * kWheelNotch;
    const int lines =
        QApplication::wheelScrollLines() > 0 ? QApplication::wheelScrollLines() : kDefaultWheelLines;
    // Qt's positive angle means up while positive rows go down, hence the sign: one notch of 120
    // with 3 lines gives -3.
    const std::int64_t rows = -static_cast<std::int64_t>(notches) * lines;
    if (rows != 0) scrollByLines(rows);
  }
  if (horizontal != 0) {
    hWheelRemainder_ += horizontal;
    const int notches = hWheelRemainder_ / kWheelNotch;
    hWheelRemainder_ -= notches * kWheelNotch;
    if (notches != 0) scrollColumns(static_cast<std::int64_t>(notches) * kHorizontalNotchColumns);
  }
}

void CTailView::OnVScroll(int action) {
  // Ignores actions raised while the view itself is setting the bars, which would otherwise scroll
  // it again.
  if (updatingScrollBars_) return;
  const std::int64_t page = std::max<std::int64_t>(static_cast<std::int64_t>(rowsPerPage()) - 1, 1);
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      scrollByLines(-1);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      scrollByLines(1);
      break;
    case QAbstractSlider::SliderPageStepSub:
      scrollByLines(-page);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      scrollByLines(page);
      break;
    case QAbstractSlider::SliderMove:
      // The slider stands for a fraction of the document and not for a row number, so it needs no
      // count of all rows.
      seekFraction(
          std::clamp(static_cast<double>(verticalScrollBar()->sliderPosition()) / kVerticalSteps, 0.0, 1.0));
      break;
    case QAbstractSlider::SliderToMinimum:
      goToStart();
      break;
    case QAbstractSlider::SliderToMaximum:
      goToEnd();
      break;
    default:
      return;
  }
  // The bar shows what the next paint computes, not where the slider put itself.
  scrollInfoCache_.fill(-1);
}

void CTailView::OnHScroll(int action) {
  if (updatingScrollBars_) return;
  const auto columns = static_cast<std::int64_t>(visibleColumns());
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      scrollColumns(-1);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      scrollColumns(1);
      break;
    case QAbstractSlider::SliderPageStepSub:
      // A page keeps two columns in view: 80 columns move by 78. At three or fewer the step is
      // fixed at one, since columns - 2 would become 0 or change direction.
      scrollColumns(columns <= 3 ? -1 : 2 - columns);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      scrollColumns(columns <= 3 ? 1 : columns - 2);
      break;
    case QAbstractSlider::SliderMove: {
      Bound bound = currentDocument();
      if (!bound) return;
      // The slider gives an absolute column, so it is stored directly and not passed as a delta; a
      // negative position becomes 0 before the unsigned cast.
      bound.target.view->hScroll =
          static_cast<std::uint32_t>(std::max(0, horizontalScrollBar()->sliderPosition()));
      invalidateLogView();
      break;
    }
    case QAbstractSlider::SliderToMinimum:
      // The slider position is an int and so lies below 2^31; a step this large takes any scroll
      // set from it past the start, and scrollColumns stops at 0.
      scrollColumns(-(std::int64_t{1} << 31));
      break;
    default:
      return;
  }
  scrollInfoCache_.fill(-1);
}

}  // namespace qv::app

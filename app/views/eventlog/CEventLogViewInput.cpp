// Keys, mouse, wheel and scroll bars of the event-log view.

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>

#include "app/views/eventlog/CEventLogView.h"
#include "eventlog/session/EventLogSession.h"
#include "ui/base/ScrollActions.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

constexpr int kEventWheelNotch = 120;
constexpr int kEventWheelLines = 3;
constexpr int kEventArrowColumns = 4;
constexpr int kEventCtrlArrowColumns = 16;
constexpr std::int64_t kEventTopEdgeRows = std::int64_t{1} << 40;
constexpr int kKeyboardMenuInset = 24;

}  // namespace

void CEventLogView::sendCommand(std::uint16_t id) {
  if (commandSink_) commandSink_(id);
}

void CEventLogView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  onKey(event->key(), (modifiers & Qt::ControlModifier) != 0, (modifiers & Qt::ShiftModifier) != 0);
}

void CEventLogView::onKey(int key, bool ctrl, bool shift) {
  const CaretContext context = caretContext();
  if (!context) return;
  const std::uint64_t held = context.session->rows()->count();
  const std::uint64_t caret = caretRow();
  const std::uint64_t page = rowsPerPage();
  std::optional<std::uint64_t> target;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      sendCommand(kInspectEventCommand);
      return;
    case Qt::Key_Escape:
      if (context.view->eventAnchor != context.view->selectedRow) {
        context.view->eventAnchor = context.view->selectedRow;
        notifyChanged();
      }
      return;
    case Qt::Key_PageUp:
      target = caret > page ? caret - page : 0;
      break;
    case Qt::Key_PageDown:
      target = caret + page;
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_Up:
      target = caret > 0 ? caret - 1 : 0;
      break;
    case Qt::Key_Down:
      target = caret + 1;
      break;
    case Qt::Key_End:
      if (shift && held != 0) {
        setCaret(held - 1, true);
      } else {
        goToEnd(true);
      }
      return;
    case Qt::Key_Left:
      scrollColumns(ctrl ? -kEventCtrlArrowColumns : -kEventArrowColumns);
      return;
    case Qt::Key_Right:
      scrollColumns(ctrl ? kEventCtrlArrowColumns : kEventArrowColumns);
      return;
    case Qt::Key_A:
      if (ctrl) selectAll();
      return;
    default:
      return;
  }
  if (target && held != 0) setCaret(*target, shift);
}

void CEventLogView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  host_.onViewActivated(viewId_);
  const CaretContext context = caretContext();
  if (!context) return;
  const EventRowsShared& rows = *context.session->rows();
  const auto hit = hitTest(event->position());
  if (!hit || rows.count() == 0) return;
  const std::uint64_t index = std::min(*hit, rows.count() - 1);
  if (event->button() == Qt::LeftButton) {
    setCaret(index, (event->modifiers() & Qt::ShiftModifier) != 0);
    captured_ = true;
    return;
  }
  if (event->button() != Qt::RightButton) return;
  // A right click inside the selection of a paused tab keeps the selection for the menu.
  const ViewState& view = *context.view;
  const std::uint64_t caret = caretRow();
  const std::int64_t anchorPosition = view.eventAnchor < 0 ? view.selectedRow : view.eventAnchor;
  const std::uint64_t first = rows.firstSequence();
  const bool anchorHeld = anchorPosition >= 0 && static_cast<std::uint64_t>(anchorPosition) >= first &&
                          static_cast<std::uint64_t>(anchorPosition) < rows.nextSequence();
  const std::uint64_t anchor = anchorHeld ? static_cast<std::uint64_t>(anchorPosition) - first : caret;
  const bool inside = index >= std::min(anchor, caret) && index <= std::max(anchor, caret);
  if (view.paused == FollowState::Live || !inside) setCaret(index, false);
}

void CEventLogView::dragTo(QPointF point) {
  if (point.y() < 0) {
    scrollRows(-1);
  } else if (point.y() >= viewport()->height()) {
    scrollRows(1);
  }
  const CaretContext context = caretContext();
  if (!context || context.session->rows()->count() == 0) return;
  point.setY(std::clamp<double>(point.y(), 0, std::max(0, viewport()->height() - 1)));
  const std::uint64_t index = hitTest(point).value_or(topLastPainted_);
  setCaret(std::min(index, context.session->rows()->count() - 1), true);
}

void CEventLogView::mouseMoveEvent(QMouseEvent* event) {
  if (captured_ && (event->buttons() & Qt::LeftButton) != 0) dragTo(event->position());
}

void CEventLogView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) captured_ = false;
}

void CEventLogView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && hitTest(event->position())) sendCommand(kInspectEventCommand);
}

void CEventLogView::wheelEvent(QWheelEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const QPoint angle = event->angleDelta();
  if ((modifiers & Qt::ControlModifier) != 0) {
    host_.zoomFont(angle.y() > 0 ? 1 : -1);
    return;
  }
  int horizontal = angle.x();
  int vertical = angle.y();
  if ((modifiers & Qt::ShiftModifier) != 0 && horizontal == 0) {
    horizontal = -vertical;
    vertical = 0;
  }
  if (horizontal != 0) {
    hWheelRemainder_ += horizontal;
    const int notches = hWheelRemainder_ / kEventWheelNotch;
    hWheelRemainder_ -= notches * kEventWheelNotch;
    if (notches != 0) scrollColumns(std::int64_t{notches} * kEventArrowColumns);
  }
  if (vertical == 0) return;
  wheelRemainder_ += vertical;
  const int notches = wheelRemainder_ / kEventWheelNotch;
  wheelRemainder_ -= notches * kEventWheelNotch;
  if (notches == 0) return;
  const int lines = QApplication::wheelScrollLines();
  const std::int64_t rowsPerNotch = lines > 0 ? lines : kEventWheelLines;
  scrollRows(-rowsPerNotch * notches);
}

void CEventLogView::OnVScroll(int action) {
  const std::int64_t page = std::max<std::int64_t>(std::int64_t{rowsPerPage()} - 1, 1);
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      scrollRows(-1);
      return;
    case QAbstractSlider::SliderSingleStepAdd:
      scrollRows(1);
      return;
    case QAbstractSlider::SliderPageStepSub:
      scrollRows(-page);
      return;
    case QAbstractSlider::SliderPageStepAdd:
      scrollRows(page);
      return;
    case QAbstractSlider::SliderToMinimum:
      scrollRows(-kEventTopEdgeRows);
      return;
    case QAbstractSlider::SliderToMaximum:
      goToEnd(true);
      return;
    case QAbstractSlider::SliderMove: {
      const CaretContext context = caretContext();
      if (!context || context.session->rows()->count() == 0) return;
      const EventRowsShared& rows = *context.session->rows();
      pause();
      const std::uint64_t track = static_cast<std::uint64_t>(std::max(0, verticalBar_->sliderPosition()));
      context.view->eventTop = rows.firstSequence() + std::min(rows.count() - 1, track);
      notifyChanged();
      return;
    }
    default:
      return;
  }
}

// The right edge shows the end of the longest line, as far as scrollColumns goes.
void CEventLogView::OnHScroll(int action) {
  const CaretContext context = caretContext();
  if (!context) return;
  const std::int64_t fit = columnsThatFit();
  const std::int64_t most = std::max<std::int64_t>(0, static_cast<std::int64_t>(longestLine_) + 2 - fit);
  const auto target = ui::scrollActionTarget(action, context.view->hScroll, 1, fit > 3 ? fit - 2 : 1,
                                             horizontalBar_->sliderPosition(), most);
  if (!target) return;
  context.view->hScroll = static_cast<std::uint32_t>(*target);
  viewport()->update();
}

void CEventLogView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  focused_ = true;
  viewport()->update();
}

void CEventLogView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  focused_ = false;
  viewport()->update();
}

void CEventLogView::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint local = event->reason() == QContextMenuEvent::Keyboard
                           ? QPoint(kKeyboardMenuInset, kKeyboardMenuInset)
                           : viewport()->mapFromGlobal(event->globalPos());
  host_.showViewMenu(viewId_, viewport()->mapToGlobal(local));
}

}  // namespace qv::app

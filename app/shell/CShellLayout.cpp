/*
 * Places a left panel, a centre and a right panel side by side and lets the user drag the
 * splitters between them. New children, a new panel state, a resize and a drag step all end in
 * arrange, which turns the stored 96 dpi widths into pixels, shrinks the panels when space is
 * short and records the splitter rectangles. Painting and hit testing read those recorded
 * rectangles, so a change of state shows only after arrange has run.
 */
#include "app/shell/CShellLayout.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/base/CommandEvent.h"
#include "ui/base/DpiScale.h"
#include "ui/fonts/PaintHelpers.h"
#include "ui/theme/Theme.h"

namespace qv::app {

int collapsedPanelWidth(std::uint32_t dpi) {
  return ui::scalePixels(CShellLayout::kCollapsedWidth, dpi);
}

CShellLayout::CShellLayout(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(kWindowClass));
  // Without tracking, Qt sends move events only while a button is down, and the cursor would not
  // change over a splitter.
  setMouseTracking(true);
}

void CShellLayout::setChildren(QWidget* left, QWidget* centre, QWidget* right) {
  children_ = {left, centre, right};
  for (QWidget* child : {left, centre, right}) {
    // Qt hides a widget when its parent changes; the arrange below shows it again where its state
    // allows.
    if (child != nullptr) child->setParent(this);
  }
  arrange();
}

void CShellLayout::setPanelState(int side, ShellPanelState state) {
  state.width = std::clamp(state.width, kMinPanelWidth, kMaxPanelWidth);
  // The side numbers run opposite to the indexes: kLeftSide is 1, but its state is at index 0.
  states_[side == kLeftSide ? 0 : 1] = state;
  arrange();
}

bool CShellLayout::resizable(int index) const {
  const QWidget* child = children_[index == 0 ? 0 : 2];
  return states_[index].visible && !states_[index].collapsed && child != nullptr;
}

int CShellLayout::occupiedWidth(int index) const {
  const ShellPanelState& state = states_[index];
  // A side whose window does not exist (this window has no Explorer) leaves no gap.
  if (!state.visible || children_[index == 0 ? 0 : 2] == nullptr) return 0;
  const ui::Theme& theme = ui::currentTheme();
  if (state.collapsed) return collapsedPanelWidth(theme.dpi);
  return theme.scale(state.width);
}

void CShellLayout::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void CShellLayout::arrange() {
  const ui::Theme& theme = ui::currentTheme();
  const int w = width();
  const int h = height();
  std::array<int, 2> panel{};
  std::array<int, 2> splitter{};
  for (int i = 0; i < 2; ++i) {
    panel[i] = occupiedWidth(i);
    splitter[i] = resizable(i) ? theme.scale(kSplitterWidth) : 0;
  }
  // At 96 dpi, a window 800 wide with both panels at 300 has an overflow of 280 + 300 + 300 + 5 +
  // 5 - 800 = 90. The left panel can give up to 130, so it drops to 210, the right one stays at
  // 300 and the centre gets 280. The stored widths are not touched, so the panels grow back with
  // the window.
  int overflow = theme.scale(kCentreKeeps) + panel[0] + panel[1] + splitter[0] + splitter[1] - w;
  for (int i = 0; i < 2 && overflow > 0; ++i) {
    // A collapsed or fixed side never shrinks; the centre may end up narrower than it keeps.
    if (!resizable(i)) continue;
    const int give = std::min(overflow, std::max(0, panel[i] - theme.scale(kMinPanelWidth)));
    panel[i] -= give;
    overflow -= give;
  }

  if (QWidget* left = children_[0]) {
    left->setGeometry(0, 0, std::max(0, panel[0]), std::max(0, h));
    left->setVisible(states_[0].visible);
  }
  if (QWidget* centre = children_[1]) {
    const int x = panel[0] + splitter[0];
    const int right = std::max(x, w - panel[1] - splitter[1]);
    centre->setGeometry(x, 0, std::max(0, right - x), std::max(0, h));
    centre->show();
  }
  if (QWidget* right = children_[2]) {
    right->setGeometry(std::max(0, w - panel[1]), 0, std::max(0, panel[1]), std::max(0, h));
    right->setVisible(states_[1].visible);
  }
  splitters_[0] = QRect(panel[0], 0, splitter[0], h);
  splitterActive_[0] = resizable(0);
  splitters_[1] = QRect(w - panel[1] - splitter[1], 0, splitter[1], h);
  splitterActive_[1] = resizable(1);
  update();
}

bool CShellLayout::event(QEvent* event) {
  if (event->type() == ui::CommandEvent::eventType()) {
    // The event counts as handled even when no callback is set.
    if (onCommand) onCommand(static_cast<ui::CommandEvent*>(event)->command());
    return true;
  }
  return QWidget::event(event);
}

void CShellLayout::paintEvent(QPaintEvent*) {
  const ui::Theme& theme = ui::currentTheme();
  QPainter painter(this);
  for (int i = 0; i < 2; ++i) {
    if (!splitterActive_[i] || splitters_[i].isEmpty()) continue;
    const QRect& r = splitters_[i];
    ui::fillSolidRect(painter, r, theme.window);
    // The line runs along the edge that touches the splitter's side panel.
    const int line = theme.scale(1);
    ui::fillSolidRect(painter, QRect(i == 0 ? r.left() : r.right() + 1 - line, r.top(), line, r.height()),
                      theme.border);
  }
}

int CShellLayout::splitterAt(QPoint point) const {
  for (int i = 0; i < 2; ++i) {
    if (splitterActive_[i] && splitters_[i].contains(point)) return i;
  }
  return -1;
}

void CShellLayout::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  const int hit = event->button() == Qt::LeftButton ? splitterAt(point) : -1;
  if (hit < 0) return QWidget::mousePressEvent(event);
  dragged_ = hit;
  // The offset is measured from the panel's own edge, so the splitter does not jump to the
  // pointer. For a right panel 300 wide in a window of 1000, a press at 697 gives 697 - 700 = -3,
  // and a move to 597 then asks for -3 + 1000 - 597 = 400.
  grabOffset_ = point.x() - (hit == 0 ? splitters_[0].left() : splitters_[1].right() + 1);
}

void CShellLayout::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (dragged_ >= 0) {
    dragTo(point.x());
    return;
  }
  if (splitterAt(point) >= 0) {
    setCursor(Qt::SizeHorCursor);
  } else {
    unsetCursor();
  }
}

void CShellLayout::mouseReleaseEvent(QMouseEvent* event) {
  if (dragged_ < 0) return QWidget::mouseReleaseEvent(event);
  // Cleared before the callback, which therefore sees draggedSplitter() as -1.
  dragged_ = -1;
  if (onDragEnd) onDragEnd();
}

void CShellLayout::mouseDoubleClickEvent(QMouseEvent* event) {
  const int hit = splitterAt(event->position().toPoint());
  if (hit < 0) return QWidget::mouseDoubleClickEvent(event);
  if (onSplitterDoubleClick) onSplitterDoubleClick(hit == 0);
}

void CShellLayout::dragTo(int x) {
  const ui::Theme& theme = ui::currentTheme();
  const int other = dragged_ == 0 ? 1 : 0;
  const int otherWidth = occupiedWidth(other) + (resizable(other) ? theme.scale(kSplitterWidth) : 0);
  const int minimum = theme.scale(kMinPanelWidth);
  // The outer max keeps the upper bound from falling below minimum in a narrow window; std::clamp
  // is undefined for bounds in the wrong order.
  const int most =
      std::max(minimum, width() - (theme.scale(kCentreKeeps) + otherWidth + theme.scale(kSplitterWidth)));
  const int wanted = dragged_ == 0 ? x - grabOffset_ : grabOffset_ + width() - x;
  const int pixels = std::clamp(wanted, minimum, most);
  // Back to the stored unit: 450 pixels at 144 dpi are kept as 300. The width is written here
  // without setPanelState, so the limits are applied again.
  const std::int32_t at96 = ui::mulDiv(pixels, static_cast<int>(ui::kBaseDpi), static_cast<int>(theme.dpi));
  states_[dragged_].width = std::clamp(at96, kMinPanelWidth, kMaxPanelWidth);
  arrange();
  repaint();
}

}  // namespace qv::app

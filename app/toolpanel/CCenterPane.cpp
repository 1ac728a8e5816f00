/*
 * Divides a widget between a document area and a panel below it, and lets the user drag the strip
 * between them. Layout works from the stored panel state and leaves one splitter rectangle, on
 * which painting, hit testing and the cursor shape then rely. During a drag the press records the
 * grab offset, each move turns the mouse position into a 96 dpi height and lays out again, and the
 * release reports that height to the callback. setPanelState only stores, so layoutChildren has to
 * follow it.
 */
#include "app/toolpanel/CCenterPane.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/base/DpiScale.h"
#include "ui/fonts/PaintHelpers.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

CCenterPane::CCenterPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(kWindowClass));
  // Without tracking, moves with no button pressed would not arrive and the splitter could not
  // show its resize cursor.
  setMouseTracking(true);
}

void CCenterPane::setWorkspaceView(QWidget* view) {
  workspaceView_ = view;
  if (view != nullptr) view->setParent(this);
}

void CCenterPane::setPanel(QWidget* panel) {
  panel_ = panel;
  if (panel != nullptr && panel->parentWidget() != this) panel->setParent(this);
}

void CCenterPane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

void CCenterPane::layoutChildren() {
  if (workspaceView_ == nullptr || panel_ == nullptr) {
    // Before the panel exists the document area has the whole pane.
    if (workspaceView_ != nullptr) workspaceView_->setGeometry(rect());
    splitter_ = QRect();
    return;
  }
  const ui::Theme& theme = ui::currentTheme();
  const int w = width();
  const int h = height();
  const QRect oldSplitter = splitter_;
  // Only the normal state fills this again; left empty, it turns off painting, grabbing and the
  // resize cursor.
  splitter_ = QRect();
  if (!state_.visible) {
    panel_->hide();
    workspaceView_->setGeometry(0, 0, w, h);
    workspaceView_->show();
  } else if (state_.maximized) {
    workspaceView_->hide();
    panel_->setGeometry(0, 0, w, h);
    panel_->show();
  } else if (state_.collapsed) {
    const int panelHeight = std::min(h, theme.scale(CToolPanel::kHeaderHeight) + 1);
    workspaceView_->setGeometry(0, 0, w, std::max(0, h - panelHeight));
    workspaceView_->show();
    panel_->setGeometry(0, h - panelHeight, w, panelHeight);
    panel_->show();
  } else {
    const int below = std::max(0, h - theme.scale(kSplitterHeight));
    const int least = std::min(below, theme.scale(kPanelMinHeight));
    // Taking at least the panel minimum keeps most from falling below least, which std::clamp
    // requires. At 96 dpi a pane 600 high allows 90 to 475, so a height of 240 leaves 355 for the
    // document.
    const int most = std::max(theme.scale(kPanelMinHeight), below - theme.scale(kDocumentMinHeight));
    const int panelHeight = std::clamp(theme.scale(state_.height), least, most);
    const int documentHeight = std::max(0, below - panelHeight);
    workspaceView_->setGeometry(0, 0, w, documentHeight);
    workspaceView_->show();
    splitter_ = QRect(0, documentHeight, w, theme.scale(kSplitterHeight));
    panel_->setGeometry(0, splitter_.bottom() + 1, w, std::max(0, h - splitter_.bottom() - 1));
    panel_->show();
  }
  update(oldSplitter);
  update(splitter_);
}

void CCenterPane::paintEvent(QPaintEvent*) {
  const ui::Theme& theme = ui::currentTheme();
  QPainter painter(this);
  ui::fillSolidRect(painter, rect(), theme.window);
  if (!splitter_.isEmpty()) ui::fillSolidRect(painter, splitter_, theme.panel);
}

void CCenterPane::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() != Qt::LeftButton || splitter_.isEmpty() || !splitter_.contains(point))
    return QWidget::mousePressEvent(event);
  dragOffset_ = point.y() - splitter_.top();
}

void CCenterPane::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (dragging()) {
    dragTo(point.y());
    return;
  }
  if (!splitter_.isEmpty() && splitter_.contains(point)) {
    setCursor(Qt::SizeVerCursor);
  } else {
    unsetCursor();
  }
}

void CCenterPane::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging()) return QWidget::mouseReleaseEvent(event);
  dragTo(event->position().toPoint().y());
  dragOffset_ = -1;
  if (onSplitterDragEnd) onSplitterDragEnd(state_.height);
}

void CCenterPane::dragTo(int y) {
  const ui::Theme& theme = ui::currentTheme();
  const int splitterTop = y - dragOffset_;
  const int panelPixels = height() - splitterTop - theme.scale(kSplitterHeight);
  // At 144 dpi, 300 panel pixels are stored as 200. The stored range ignores the pane's size;
  // layoutChildren fits the value to it.
  const std::int32_t at96 =
      ui::mulDiv(std::max(0, panelPixels), static_cast<int>(ui::kBaseDpi), static_cast<int>(theme.dpi));
  state_.height = std::clamp(at96, kStoredHeightMin, kStoredHeightMax);
  layoutChildren();
}

}  // namespace qv::app

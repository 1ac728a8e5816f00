// The System view's painting, scrolling and context menu.

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>

#include "app/views/system/CSystemView.h"
#include "app/views/system/Sparkline.h"
#include "ui/base/DpiScale.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr int kSystemMargin = 12;
constexpr int kSystemRowHeight = 24;
constexpr int kSystemLabelWidth = 132;
constexpr int kSystemValueWidth = 250;
constexpr int kSystemGraphMinWidth = 120;
constexpr int kSystemTopGap = 8;
constexpr int kSystemWheelLineLimit = 10;
constexpr int kSystemCopyCommand = 1;

QFont systemThemeFont(const ui::ThemeFont& font, const QWidget& fallback) {
  return font ? *font : fallback.font();
}

void drawSystemText(QPainter& painter, const QRect& rect, const std::u16string& text) {
  if (rect.width() <= 0) return;
  const QString elided =
      painter.fontMetrics().elidedText(ui::toQString(text), Qt::ElideRight, rect.width(), Qt::TextSingleLine);
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
}

}  // namespace

int CSystemView::d(int pixelsAt96) const {
  return ui::mulDiv(pixelsAt96, static_cast<int>(ui::currentTheme().dpi), static_cast<int>(ui::kBaseDpi));
}

SystemColumns CSystemView::columnsFor(int clientWidth, std::uint32_t dpi) {
  const auto scaled = [dpi](int v) {
    return ui::mulDiv(v, static_cast<int>(dpi), static_cast<int>(ui::kBaseDpi));
  };
  const int margin = scaled(kSystemMargin);
  SystemColumns columns;
  columns.sideBySide =
      clientWidth >=
      2 * (scaled(kSystemGraphMinWidth) + scaled(kSystemValueWidth) + scaled(kSystemLabelWidth)) + 3 * margin;
  columns.column = columns.sideBySide ? (clientWidth - 3 * margin) / 2 : clientWidth - 2 * margin;
  return columns;
}

void CSystemView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  paintFigures(painter);
}

void CSystemView::paintFigures(QPainter& painter) {
  const ui::Theme& theme = ui::currentTheme();
  const int width = viewport()->width();
  painter.fillRect(viewport()->rect(), theme.window);
  const int margin = d(kSystemMargin);
  const int row = d(kSystemRowHeight);
  const SystemColumns columns = columnsFor(width, theme.dpi);

  int y = d(kSystemTopGap) - scrollPos_;
  if (!errorText_.empty()) {
    painter.setFont(systemThemeFont(theme.uiFont, *this));
    painter.setPen(theme.error);
    drawSystemText(painter, QRect(margin, y, width - 2 * margin, row), errorText_);
    y += row;
  }
  const int firstEnd = drawSection(painter, Section::ThisPc, margin, y, columns.column);
  const int ownEnd =
      columns.sideBySide
          ? drawSection(painter, Section::Own, 2 * margin + columns.column, y, columns.column)
          : drawSection(painter, Section::Own, margin, firstEnd + d(kSystemTopGap), columns.column);
  const int content = std::max(firstEnd, ownEnd) + d(kSystemTopGap) + scrollPos_;
  if (content != contentHeight_) {
    contentHeight_ = content;
    updateScrollBar();
  }
}

int CSystemView::drawSection(QPainter& painter, Section section, int x, int y, int column) {
  const ui::Theme& theme = ui::currentTheme();
  const int row = d(kSystemRowHeight);
  const int labelWidth = d(kSystemLabelWidth);
  const int valueWidth = d(kSystemValueWidth);
  painter.setFont(systemThemeFont(theme.uiBoldFont, *this));
  painter.setPen(theme.textMuted);
  drawSystemText(painter, QRect(x, y, column, row),
                 section == Section::ThisPc ? u"THIS COMPUTER" : u"VARNEK");
  painter.setFont(systemThemeFont(theme.uiFont, *this));
  const int penWidth = std::max(1, d(1));
  for (const SystemFigureRow& figure : buildRows(section)) {
    y += row;
    painter.setPen(theme.textMuted);
    drawSystemText(painter, QRect(x, y, labelWidth, row), figure.label);
    const int valueRight = x + std::min(labelWidth + valueWidth, column);
    painter.setPen(theme.text);
    drawSystemText(painter, QRect(x + labelWidth, y, valueRight - (x + labelWidth), row), figure.value);
    if (figure.history != nullptr) {
      const int left = valueRight + d(8);
      const int right = std::min(valueRight + d(268), x + column);
      const double scale = figure.scale > 0 ? figure.scale : std::max(1.0, figure.history->maximum() * 1.1);
      drawSparkline(painter, QRect(left, y + d(4), right - left, row - 2 * d(4)), *figure.history, scale,
                    theme.accent, theme.border, penWidth);
    }
  }
  return y + row;
}

void CSystemView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBar();
  viewport()->update();
}

void CSystemView::updateScrollBar() {
  const int page = std::max(1, viewport()->height());
  const int maximum = std::max(0, contentHeight_ - page);
  scrollPos_ = std::clamp(scrollPos_, 0, maximum);
  QScrollBar* bar = verticalScrollBar();
  bar->setSingleStep(d(kSystemRowHeight));
  bar->setPageStep(page);
  bar->setRange(0, maximum);
  bar->setValue(scrollPos_);
}

void CSystemView::scrollContentsBy(int, int) {
  // The bar moved by a line, a page, its thumb or an end: its value is the position.
  scrollTo(verticalScrollBar()->value());
}

void CSystemView::scrollTo(int position) {
  const int clamped = std::clamp(position, 0, std::max(0, contentHeight_ - viewport()->height()));
  if (clamped == scrollPos_) return;
  scrollPos_ = clamped;
  verticalScrollBar()->setValue(scrollPos_);
  viewport()->update();
}

void CSystemView::wheelEvent(QWheelEvent* event) {
  onWheel(event->angleDelta().y());
  event->accept();
}

void CSystemView::onWheel(int delta) {
  int lines = QApplication::wheelScrollLines();
  if (lines <= 0) lines = 3;
  const long long step =
      -static_cast<long long>(delta) * std::min(lines, kSystemWheelLineLimit) * d(kSystemRowHeight) / 120;
  scrollTo(static_cast<int>(std::clamp<long long>(scrollPos_ + step, INT32_MIN, INT32_MAX)));
}

void CSystemView::contextMenuEvent(QContextMenuEvent* event) {
  showMenu(event->reason() == QContextMenuEvent::Keyboard, event->globalPos());
  event->accept();
}

void CSystemView::showMenu(bool fromKeyboard, QPoint screenPoint) {
  const QPoint at = fromKeyboard ? viewport()->mapToGlobal(QPoint(d(12), d(12))) : screenPoint;
  QMenu menu(this);
  ui::addMenuCommand(menu, kSystemCopyCommand, u"&Copy\tCtrl+C");
  if (ui::trackPopupMenu(menu, ui::kTrackReturnCommand, at.x(), at.y(), this) == kSystemCopyCommand) copy();
}

void CSystemView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) setFocus(Qt::MouseFocusReason);
  QAbstractScrollArea::mousePressEvent(event);
}

}  // namespace qv::app

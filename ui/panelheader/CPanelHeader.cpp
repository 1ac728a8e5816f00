/*
 * Lays out and paints a panel's title strip in an expanded and a collapsed form, and passes
 * commands up to the parent widget. The collapsed_ flag selects the form: it steers the glyph, the
 * button positions and the painting, and setCollapsed brings them all into line. The header does
 * not fold itself on a click; it sends the command, and its look changes when setCollapsed is
 * called.
 */
#include "ui/panelheader/CPanelHeader.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/fonts/PaintHelpers.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr int kHeaderButtonSize = 26;
constexpr int kButtonEdgeGap = 2;
constexpr int kHeaderTitleLeftInset = 10;
constexpr int kHeaderTitleRightInset = 60;
constexpr int kTurnedTitleTop = 36;

QFont headerFontOf(const ThemeFont& font) {
  return font ? *font : QFont();
}

}  // namespace

CPanelHeader::CPanelHeader(QWidget* parent, std::u16string title, bool leftSide,
                           std::u16string collapseTooltip, std::u16string closeTooltip)
    : QWidget(parent), title_(std::move(title)), leftSide_(leftSide) {
  // The icon buttons take their base colour from this name.
  setObjectName(QString::fromLatin1(kWindowClass));
  // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
  // rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  collapseButton_ = new CIconButton(this, kCollapseId, kChevronLeft, std::move(collapseTooltip));
  closeButton_ = new CIconButton(this, kCloseId, kCloseGlyph, std::move(closeTooltip));
  updateCollapseGlyph();
}

void CPanelHeader::setCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  updateCollapseGlyph();
  closeButton_->setVisible(!collapsed);
  // The two forms place the collapse button differently, and a new form need not come with a
  // resize event.
  layoutButtons();
  update();
}

void CPanelHeader::updateCollapseGlyph() {
  // Four cases in one comparison: a left panel shows the left chevron when open and the right one
  // when collapsed; a right panel shows the reverse.
  collapseButton_->setGlyph(collapsed_ == leftSide_ ? kChevronRight : kChevronLeft);
}

void CPanelHeader::layoutButtons() {
  const Theme& theme = currentTheme();
  const int size = theme.scale(kHeaderButtonSize);
  const int gap = theme.scale(kButtonEdgeGap);
  if (collapsed_) {
    // Centred at the top of the narrow strip; the close button is hidden and keeps its old place.
    collapseButton_->setGeometry((width() - size) / 2, gap, size, size);
    return;
  }
  const int top = (height() - size) / 2;
  // Unscaled example for a width of 200: close starts at 172 and collapse at 146. The title ends
  // before 140 because of its right inset of 60, clear of both.
  closeButton_->setGeometry(width() - gap - size, top, size, size);
  collapseButton_->setGeometry(width() - gap - 2 * size, top, size, size);
}

void CPanelHeader::forwardCommand(int id) {
  if (QWidget* parent = parentWidget()) {
    // sendEvent delivers before it returns, so the event can live on the stack.
    CommandEvent command(id);
    QCoreApplication::sendEvent(parent, &command);
  }
}

bool CPanelHeader::event(QEvent* event) {
  if (event->type() == CommandEvent::eventType()) {
    // A command arriving here goes on to the parent with its id unchanged and counts as handled.
    forwardCommand(static_cast<CommandEvent*>(event)->command());
    return true;
  }
  return QWidget::event(event);
}

void CPanelHeader::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    forwardCommand(kCollapseId);
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void CPanelHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutButtons();
}

void CPanelHeader::paintEvent(QPaintEvent*) {
  const Theme& theme = currentTheme();
  QPainter painter(this);
  fillSolidRect(painter, rect(), theme.panel);
  const QFont bold = headerFontOf(theme.uiBoldFont);
  painter.setFont(bold);
  const QString title = toQString(title_);
  if (!collapsed_) {
    const QRect area =
        rect().adjusted(theme.scale(kHeaderTitleLeftInset), 0, -theme.scale(kHeaderTitleRightInset), 0);
    painter.setPen(theme.text);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, std::max(0, area.width())));
    fillSolidRect(painter, QRect(0, height() - 1, width(), 1), theme.border);
    return;
  }
  // Turned a quarter to the left, the title reads upwards from below the collapse button.
  const QFontMetrics metrics(bold);
  const int textWidth = metrics.horizontalAdvance(title);
  const int textHeight = metrics.height();
  painter.save();
  // After the quarter turn, text that advances in x moves up the screen, so the origin lies at the
  // title's lower end. Unscaled, a title 90 long starts at y 126 and ends at 36, below the button.
  // The x offset centres the line height in the strip.
  painter.translate((width() - textHeight) / 2, theme.scale(kTurnedTitleTop) + textWidth);
  painter.rotate(-90);
  painter.setPen(theme.textMuted);
  painter.drawText(0, metrics.ascent(), title);
  painter.restore();
  // The border runs along the edge facing the window's content: the right one for a left panel,
  // the left one for a right panel.
  fillSolidRect(painter, QRect(leftSide_ ? width() - 1 : 0, 0, 1, height()), theme.border);
}

}  // namespace qv::ui

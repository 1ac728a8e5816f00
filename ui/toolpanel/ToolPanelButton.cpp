#include "ui/toolpanel/ToolPanelButton.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/base/QtText.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// The panel's own symbols that the shared glyph drawing does not know, drawn when no icon face is
// installed: chevron up (maximize), a bar (collapse) and two boxes (expand).
constexpr char16_t kToolGlyphChevronUp = 0xE70E;
constexpr char16_t kToolGlyphMinimize = 0xE921;
constexpr char16_t kToolGlyphRestore = 0xE923;
constexpr int kToolGlyphBox = 10;

void drawToolPanelGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color) {
  if (ui::drawGlyph(painter, rect, glyph, color)) return;
  const ui::Theme& theme = ui::currentTheme();
  const qreal side = std::min<qreal>(
      {static_cast<qreal>(theme.scale(kToolGlyphBox)), rect.width() - 2.0, rect.height() - 2.0});
  if (side <= 0) return;
  const QRectF box(QRectF(rect).center().x() - side / 2, QRectF(rect).center().y() - side / 2, side, side);
  QPainterPath path;
  switch (glyph) {
    case kToolGlyphChevronUp:
      path.moveTo(box.left(), box.center().y() + side / 4);
      path.lineTo(box.center().x(), box.center().y() - side / 4);
      path.lineTo(box.right(), box.center().y() + side / 4);
      break;
    case kToolGlyphMinimize:
      path.moveTo(box.left(), box.center().y());
      path.lineTo(box.right(), box.center().y());
      break;
    case kToolGlyphRestore:
      path.addRect(box.adjusted(0, side * 0.3, -side * 0.3, 0));
      path.moveTo(box.left() + side * 0.3, box.top() + side * 0.3);
      path.lineTo(box.left() + side * 0.3, box.top());
      path.lineTo(box.right(), box.top());
      path.lineTo(box.right(), box.bottom() - side * 0.3);
      path.lineTo(box.right() - side * 0.3, box.bottom() - side * 0.3);
      break;
    default:
      return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(color, std::max(1, theme.scale(1)) * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();
}

}  // namespace

ToolPanelButton::ToolPanelButton(int command, QWidget* parent) : QAbstractButton(parent), command_(command) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void ToolPanelButton::setGlyph(char16_t glyph) {
  if (glyph_ == glyph) return;
  glyph_ = glyph;
  update();
}

void ToolPanelButton::setTip(const std::u16string& tooltip) {
  setToolTip(ui::toQString(tooltip));
}

std::u16string ToolPanelButton::tip() const {
  return ui::fromQString(toolTip());
}

void ToolPanelButton::setOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

void ToolPanelButton::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ToolPanelButton::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void ToolPanelButton::paintEvent(QPaintEvent*) {
  const ui::Theme& theme = ui::currentTheme();
  QPainter painter(this);
  QColor fill = theme.panel;
  if (isEnabled()) {
    if (isDown()) {
      fill = theme.pressed;
    } else if (hot_) {
      fill = theme.hover;
    } else if (on_) {
      fill = theme.selection;
    }
  }
  painter.fillRect(rect(), fill);
  const QColor& ink = !isEnabled() ? theme.textDisabled : on_ ? theme.accent : theme.text;
  drawToolPanelGlyph(painter, rect(), glyph_, ink);
}

}  // namespace qv::app

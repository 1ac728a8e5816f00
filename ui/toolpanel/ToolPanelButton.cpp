#include "ui/toolpanel/ToolPanelButton.h"

#include <QEnterEvent>
#include <QPainter>

#include "ui/base/QtText.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"

namespace qv::app {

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
  ui::drawGlyph(painter, rect(), glyph_, ink);
}

}  // namespace qv::app

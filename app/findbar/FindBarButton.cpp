/*
 * Paints a flat button of the find bar from the theme, with a fill and ink that follow its
 * pressed, hovered, checked and enabled states.
 */
#include "app/findbar/FindBarButton.h"

#include <QEnterEvent>
#include <QPainter>

#include "ui/base/QtText.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"

namespace qv::app {

FindBarButton::FindBarButton(int command, char16_t glyph, const std::u16string& caption,
                             const std::u16string& tooltip, QWidget* parent)
    : QAbstractButton(parent), command_(command), glyph_(glyph) {
  // A click leaves the keyboard focus where it was, so typing in the query box can go on.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  setText(ui::toQString(caption));
  setToolTip(ui::toQString(tooltip));
}

void FindBarButton::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void FindBarButton::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void FindBarButton::paintEvent(QPaintEvent*) {
  const ui::Theme& theme = ui::currentTheme();
  QPainter painter(this);
  QColor fill = theme.panel;
  // The order sets the priority: a checked button under the mouse takes the hover fill, and only
  // its accent ink still shows that it is on.
  if (isDown()) {
    fill = theme.pressed;
  } else if (hot_) {
    fill = theme.hover;
  } else if (isChecked()) {
    fill = theme.selection;
  }
  painter.fillRect(rect(), fill);
  const QColor& ink = !isEnabled() ? theme.textDisabled : isChecked() ? theme.accent : theme.text;
  // A glyph the icon font and our own drawings both lack falls back to the caption.
  if (glyph_ != 0 && ui::drawGlyph(painter, rect(), glyph_, ink)) return;
  painter.setPen(ink);
  if (theme.uiFont) painter.setFont(*theme.uiFont);
  // Without a caption the glyph's own character is drawn as text.
  painter.drawText(rect(), Qt::AlignCenter, text().isEmpty() ? QString(QChar(glyph_)) : text());
}

}  // namespace qv::app

#include "ui/iconbutton/CIconButton.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <utility>

#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/fonts/PaintHelpers.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr int kBaseWidth = 28;
constexpr int kTextGap = 6;
constexpr int kGlyphArea = 26;
constexpr int kFocusInset = 2;

QFont themeFont(const ThemeFont& font) {
  return font ? *font : QFont();
}

}  // namespace

CIconButton::CIconButton(QWidget* parent, int id, char16_t glyph, std::u16string tooltip, std::u16string text)
    : QWidget(parent), id_(id), glyph_(glyph), text_(std::move(text)), tooltip_(std::move(tooltip)) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // The window text (its accessible name) is the tooltip, or the caption without one; a button
  // without a tooltip shows none.
  setToolTip(toQString(tooltip_));
  setAccessibleName(toQString(tooltip_.empty() ? text_ : tooltip_));
}

void CIconButton::setTooltip(const std::u16string& tooltip) {
  if (tooltip == tooltip_) return;
  tooltip_ = tooltip;
  setToolTip(toQString(tooltip_));
  setAccessibleName(toQString(tooltip_));
}

void CIconButton::setText(const std::u16string& text) {
  if (text == text_) return;
  text_ = text;
  if (tooltip_.empty()) setAccessibleName(toQString(text_));
  update();
}

void CIconButton::setHot(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

void CIconButton::setGlyph(char16_t glyph) {
  if (glyph_ == glyph) return;
  glyph_ = glyph;
  update();
}

void CIconButton::setTextColor(const QColor& color) {
  if (textColor_ == color) return;
  textColor_ = color;
  update();
}

void CIconButton::click() {
  if (!isEnabled()) return;
  if (QWidget* parent = parentWidget()) {
    CommandEvent event(id_);
    QCoreApplication::sendEvent(parent, &event);
  }
}

QColor CIconButton::baseColor() const {
  const Theme& theme = currentTheme();
  const QWidget* parent = parentWidget();
  if (parent == nullptr) return theme.panel;
  const QString parentClass = parent->objectName();
  if (parentClass == QLatin1String("Varnek.PanelHeader") || parentClass == QLatin1String("Varnek.SearchBar"))
    return theme.panel;
  if (parentClass == QLatin1String("Varnek.TopChrome")) return theme.toolbar;
  return theme.window;
}

QColor CIconButton::backgroundColor() const {
  const Theme& theme = currentTheme();
  if (!isEnabled()) return baseColor();
  if (pressed_ && hot_) return theme.pressed;
  // Pressed but left by the mouse: a button switched on keeps its on look, no pressed look.
  if (pressed_) return on_ ? theme.hover : baseColor();
  if (hot_ || on_) return theme.hover;
  return baseColor();
}

QColor CIconButton::foregroundColor() const {
  const Theme& theme = currentTheme();
  if (!isEnabled()) return theme.textMuted;
  if (on_) return theme.accent;
  return textColor_.isValid() ? textColor_ : theme.text;
}

void CIconButton::paintEvent(QPaintEvent*) {
  const Theme& theme = currentTheme();
  QPainter painter(this);
  fillSolidRect(painter, rect(), backgroundColor());
  const QColor ink = foregroundColor();
  const bool hasText = !text_.empty();
  QRect glyphArea = rect();
  if (glyph_ != 0 && hasText) glyphArea.setWidth(theme.scale(kGlyphArea));
  if (glyph_ != 0) drawGlyph(painter, glyphArea, glyph_, ink);
  if (hasText) {
    QRect textRect = rect();
    if (glyph_ != 0) textRect.setLeft(glyphArea.right() + 1);
    painter.setFont(themeFont(glyph_ != 0 ? theme.uiFont : theme.uiBoldFont));
    painter.setPen(ink);
    const QString shown =
        painter.fontMetrics().elidedText(toQString(text_), Qt::ElideRight, std::max(0, textRect.width()));
    const int align =
        Qt::AlignVCenter | Qt::TextSingleLine | (glyph_ == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
    painter.drawText(textRect, align, shown);
  }
  if (hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
    option.backgroundColor = backgroundColor();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

void CIconButton::enterEvent(QEnterEvent* event) {
  if (!hot_) {
    hot_ = true;
    update();
  }
  QWidget::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QWidget::leaveEvent(event);
}

void CIconButton::mouseMoveEvent(QMouseEvent* event) {
  // While the mouse is captured the button sees leaving and coming back through moves.
  const bool inside = rect().contains(event->position().toPoint());
  if (inside != hot_) {
    hot_ = inside;
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void CIconButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  pressed_ = true;
  update();
}

void CIconButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const bool wasPressed = pressed_;
  pressed_ = false;
  update();
  if (wasPressed && rect().contains(event->position().toPoint())) click();
}

void CIconButton::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      click();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void CIconButton::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void CIconButton::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void CIconButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

int measureControlWidth(const CIconButton& button) {
  const Theme& theme = currentTheme();
  int width = theme.scale(kBaseWidth);
  if (!button.text().empty()) {
    const QFontMetrics metrics(themeFont(theme.uiFont));
    width += theme.scale(kTextGap) + metrics.horizontalAdvance(toQString(button.text()));
  }
  return width;
}

}  // namespace qv::ui

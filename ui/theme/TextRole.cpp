/*
 * Keeps a text's role as a dynamic property on the widget itself and turns it into palette colours
 * of the current theme. Setting a role colours the widget at once; a refresh walks a widget tree
 * and colours again whatever carries the property, so no list of texts has to be kept.
 */
#include "ui/theme/TextRole.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>

#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr const char* kTextRoleProperty = "Varnek.TextRole";

TextRole roleOf(const QWidget& control) {
  const QVariant stored = control.property(kTextRoleProperty);
  return stored.isValid() ? static_cast<TextRole>(stored.toInt()) : TextRole::Normal;
}

void colourText(QWidget& control, TextRole role) {
  const Theme& theme = currentTheme();
  const QColor& colour = role == TextRole::Muted   ? theme.textMuted
                         : role == TextRole::Error ? theme.error
                                                   : theme.text;
  QPalette palette = control.palette();
  // Active and Inactive get the same colour, so the text does not change when its window loses the
  // focus.
  for (const auto group : {QPalette::Active, QPalette::Inactive})
    palette.setColor(group, QPalette::WindowText, colour);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, theme.textDisabled);
  control.setPalette(palette);
  control.update();
}

}  // namespace

void setTextRole(QWidget* control, TextRole role) {
  if (control == nullptr) return;
  // Normal is kept too (as 0): every static text shows the theme's text colour, in both themes.
  control->setProperty(kTextRoleProperty, static_cast<int>(role));
  colourText(*control, role);
}

void refreshTextRoles(QWidget& root) {
  // findChildren() leaves out the widget it is called on, so the root is looked at by itself.
  if (root.property(kTextRoleProperty).isValid()) colourText(root, roleOf(root));
  for (QWidget* child : root.findChildren<QWidget*>())
    if (child->property(kTextRoleProperty).isValid()) colourText(*child, roleOf(*child));
}

}  // namespace qv::ui

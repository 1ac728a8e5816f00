#include "ui/theme/TextRole.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>

#include "ui/theme/Theme.h"

namespace qv::ui {

void setTextRole(QWidget* control, TextRole role) {
  control->setProperty("Varnek.TextRole", static_cast<int>(role));
  QPalette palette = control->palette();
  const Theme& theme = currentTheme();
  if (role == TextRole::None) {
    const QWidget* parent = control->parentWidget();
    palette.setColor(QPalette::WindowText,
                     (parent ? parent->palette() : QPalette()).color(QPalette::WindowText));
  } else {
    palette.setColor(QPalette::WindowText, role == TextRole::Error ? theme.error : theme.text);
  }
  control->setPalette(palette);
  control->update();
}

}  // namespace qv::ui

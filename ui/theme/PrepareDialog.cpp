#include "ui/theme/PrepareDialog.h"

#include <QAbstractItemView>
#include <QVariant>
#include <QWidget>

#include "ui/theme/ControlTheme.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr const char* kPreparedProperty = "Varnek.DialogPrepared";

}  // namespace

void prepareDialog(QWidget* dialog, bool centre) {
  if (dialog == nullptr) return;
  Theme& theme = currentTheme();
  if (!dialog->property(kPreparedProperty).toBool()) {
    dialog->setProperty(kPreparedProperty, true);
    // Registered, the dialog takes the theme's palette now and again at every switch while it lives.
    theme.registerThemedWindow(dialog);
  }
  for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
    applyControlTheme(theme, view, ControlKind::ListView);
  if (centre) {
    if (const QWidget* owner =
            dialog->parentWidget() != nullptr ? dialog->parentWidget()->window() : nullptr) {
      QRect place = dialog->frameGeometry();
      place.moveCenter(owner->frameGeometry().center());
      dialog->move(place.topLeft());
    }
  }
  dialog->update();
}

}  // namespace qv::ui

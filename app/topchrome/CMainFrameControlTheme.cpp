// The lists and dialogs of the main window in the theme's colours: every list or tree view takes them
// when it is first shown (views of the bottom panel are made late) and again after each theme switch;
// every dialog over the window when it opens, and at each later switch while it is open.

#include <QAbstractItemView>
#include <QDialog>
#include <QEvent>

#include "app/frame/CMainFrame.h"
#include "ui/theme/ControlTheme.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/Theme.h"

namespace qv::app {

void CMainFrame::themeNewControl(QObject* watched, const QEvent& event) {
  // Dialogs over this window are windows of their own: they take the theme when they are shown.
  if (event.type() == QEvent::Show) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog != nullptr && dialog->parentWidget() != nullptr && dialog->parentWidget()->window() == this)
      ui::prepareDialog(dialog, false);
    return;
  }
  if (event.type() != QEvent::Polish) return;
  auto* view = qobject_cast<QAbstractItemView*>(watched);
  if (view == nullptr || view->window() != this) return;
  ui::applyControlTheme(ui::currentTheme(), view, ui::ControlKind::ListView);
}

void CMainFrame::themeAllControls() {
  for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
    ui::applyControlTheme(ui::currentTheme(), view, ui::ControlKind::ListView);
}

}  // namespace qv::app

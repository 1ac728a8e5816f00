// The lists and dialogs of the main window in the theme's colours: every list or tree view takes them
// when it is first shown (views of the bottom panel are made late) and again after each theme switch;
// every dialog and context menu over the window when it opens (a dialog also at each later switch
// while it is open).

#include <QAbstractItemView>
#include <QDialog>
#include <QEvent>
#include <QMenu>

#include "app/frame/CMainFrame.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/ControlTheme.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/Theme.h"

namespace qv::app {

void CMainFrame::themeNewControl(QObject* watched, const QEvent& event) {
  // Dialogs over this window are windows of their own: they take the theme when they are shown.
  // So are the context menus a view or the frame opens itself: they are themed as they open.
  if (event.type() == QEvent::Show) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const QWidget* owner = widget != nullptr ? widget->parentWidget() : nullptr;
    if (owner == nullptr || owner->window() != this) return;
    if (auto* dialog = qobject_cast<QDialog*>(widget)) {
      ui::prepareDialog(dialog, false);
    } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
      ui::prepareMenuForTheme(menu);
    }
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

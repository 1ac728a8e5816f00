/*
 * Looks up items in a list that describes a popup menu, and builds and runs a QMenu from such a
 * list.
 */
#include "app/views/recordpane/PaneMenu.h"

#include <QAction>
#include <QMenu>

#include "ui/menus/PopupMenu.h"

namespace qv::app {

// The first match wins, and the pointer is good only while the list is unchanged.
const PaneMenuItem* findPaneMenuItem(const PaneMenu& menu, int id) {
  for (const PaneMenuItem& item : menu) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

int runPaneMenu(const PaneMenu& items, QPoint screen, QWidget* owner) {
  QMenu menu(owner);
  for (const PaneMenuItem& item : items) {
    if (item.id == 0) {
      menu.addSeparator();
      continue;
    }
    QAction* action = ui::addMenuCommand(menu, item.id, item.text);
    action->setEnabled(item.enabled);
    // An unchecked item stays a plain command.
    if (item.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  return ui::trackPopupMenu(menu, ui::kTrackReturnCommand, screen.x(), screen.y(), owner);
}

}  // namespace qv::app

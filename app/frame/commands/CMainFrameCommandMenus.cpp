// Menus of command items shown outside the menu bar: their item states as they open, and the command
// chosen from them.

#include <QMenu>

#include "app/frame/CMainFrame.h"
#include "app/menus/MainMenu.h"

namespace qv::app {

void CMainFrame::watchMenuStates(QMenu& menu) {
  QList<QMenu*> popups = menu.findChildren<QMenu*>();
  popups.prepend(&menu);
  for (QMenu* popup : popups)
    QObject::connect(popup, &QMenu::aboutToShow, this, [this, popup] { OnInitMenuPopup(popup); });
}

void CMainFrame::trackCommandMenu(QMenu& menu, QPoint screen) {
  watchMenuStates(menu);
  if (const QAction* chosen = menu.exec(screen))
    if (const std::uint32_t id = commandIdOf(chosen)) dispatchCommand(static_cast<std::uint16_t>(id));
}

}  // namespace qv::app

// The main frame's side of the notification-area icon: its context menu and what the menu's items and
// a click on the icon do, and alert notifications shown through it.

#include <QMenu>

#include "app/alertsnotify/TrayMenu.h"
#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/menus/MainMenu.h"
#include "core/forensic/ForensicSession.h"
#include "sources/watch/TailMonitor.h"

namespace qv::app {

void CMainFrame::wireTrayMenu() {
  alertNotifier_->setMenuHandlers([this](QMenu& menu) { fillTrayMenu(menu); },
                                  [this](int command) { runTrayCommand(command); },
                                  [this] { runTrayCommand(cmd::kTrayOpen); });
}

bool CMainFrame::keepsTrayIcon() const {
  return role_ != WindowRole::Linked && !forensicSession().active;
}

void CMainFrame::fillTrayMenu(QMenu& menu) {
  TrayMenuState state;
  state.paused = tailMonitor_ && tailMonitor_->paused();
  state.unreadAlerts = unreadAlertCount();
  state.monitoredFiles = runningWork().monitoredFiles;
  buildTrayMenu(menu, state);
  // An item whose command this window cannot carry out is greyed, as in the main menu.
  for (QAction* action : menu.actions()) {
    const std::uint32_t id = commandIdOf(action);
    if (id != 0 && id != cmd::kTrayOpen && id != cmd::kTrayExit && !commandAvailable(id))
      action->setEnabled(false);
  }
}

void CMainFrame::runTrayCommand(int command) {
  const auto id = static_cast<std::uint16_t>(command);
  switch (id) {
    case cmd::kTrayOpen:
      bringToFront();
      // A window in front may need the icon no longer.
      return updateTrayIcon();
    case cmd::kTrayExit:
      return confirmClose(true);
    case cmd::kPauseAllMonitoring:
    case cmd::kAbout:
      // These need no window behind them.
      return dispatchCommand(id);
    default:
      bringToFront();
      updateTrayIcon();
      return dispatchCommand(id);
  }
}

bool CMainFrame::notifyThroughTray(const NotificationRequest& request) {
  if (!alertNotifier_ || !keepsTrayIcon()) return false;
  return alertNotifier_->notify(request);
}

}  // namespace qv::app

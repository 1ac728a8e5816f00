/*
 * Builds the icon's context menu from a plain state struct, with no access to the window. The
 * window fills the struct, calls buildTrayMenu() each time the menu is refilled, and afterwards
 * greys what it cannot carry out.
 */
#include "app/alertsnotify/TrayMenu.h"

#include <QAction>
#include <QMenu>

#include "app/commands/CommandIds.h"
#include "core/base/Format.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

const char16_t* menuPlural(std::uint64_t count) {
  return count == 1 ? u"" : u"s";
}

std::u16string monitoringLine(const TrayMenuState& state) {
  // Paused wins over the count, so 3 monitored files still read as paused.
  if (state.paused) return u"Monitoring paused";
  if (state.monitoredFiles > 0)
    return format(u"Monitoring {} file{}", state.monitoredFiles, menuPlural(state.monitoredFiles));
  return u"No files monitored";
}

}  // namespace

void buildTrayMenu(QMenu& menu, const TrayMenuState& state) {
  menu.clear();
  QAction* open = ui::addMenuCommand(menu, cmd::kTrayOpen, u"&Open Varnek");
  menu.setDefaultAction(open);
  // Command 0 marks a line of text: the notifier's trigger handler runs nothing for it.
  ui::addMenuCommand(menu, 0, monitoringLine(state))->setEnabled(false);
  if (state.unreadAlerts > 0) {
    const std::u16string severity =
        state.highestSeverity.empty() ? std::u16string() : u" (highest: " + state.highestSeverity + u")";
    // Escaped because a & in the severity would otherwise become a mnemonic. One alert reads "1
    // unread alert...", two "2 unread alerts...".
    ui::addMenuCommand(menu, cmd::kShowAlerts,
                       ui::escapeMenuText(format(u"{} unread alert{}{}...", state.unreadAlerts,
                                                 menuPlural(state.unreadAlerts), severity)));
  }
  menu.addSeparator();
  QAction* pause = ui::addMenuCommand(menu, cmd::kPauseAllMonitoring, u"&Pause All Monitoring");
  pause->setCheckable(true);
  pause->setChecked(state.paused);
  ui::addMenuCommand(menu, cmd::kOpen, u"Open &File...");
  ui::addMenuCommand(menu, cmd::kSettings, u"&Settings...");
  ui::addMenuCommand(menu, cmd::kAbout, u"&About Varnek");
  menu.addSeparator();
  ui::addMenuCommand(menu, cmd::kTrayExit, u"E&xit Varnek");
}

}  // namespace qv::app

// The alerts' side of the notification-area icon: its tooltip and picture, its context menu and what the
// menu's items and a click on the icon do, and alert notifications shown through it.

#include <QMenu>
#include <QWidget>

#include <algorithm>

#include "app/alerts/AlertsComponent.h"
#include "app/alerts/IAlertsHost.h"
#include "app/alertsnotify/TrayMenu.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/alertsnotify/TrayTooltip.h"
#include "app/commands/CommandIds.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/incidents/IAlertIncidents.h"
#include "app/menus/MainMenu.h"
#include "app/monitoring/IAlertMonitoring.h"
#include "incidents/model/OccurrenceNames.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The name of the highest severity with new incidents; empty when there are none.
std::u16string highestSeverityName(const std::array<std::uint64_t, 4>& incidents) {
  const std::optional<std::size_t> highest = highestNonZero(incidents);
  return highest ? std::u16string(severityDisplayName(static_cast<AlertSeverity>(*highest))) : u"";
}

}  // namespace

void AlertsComponent::refreshTrayIcon() {
  if (!alertNotifier_ || host_.exiting()) return;
  TrayTooltipInfo info;
  const Workspace* workspace = host_.workspace();
  info.monitoredFiles = workspace ? static_cast<std::uint32_t>(workspace->fileDocumentIds().size()) : 0;
  info.monitoredFiles += static_cast<std::uint32_t>(peers_->monitoring.backgroundMonitoredCount());
  info.activeRules =
      static_cast<std::uint32_t>(std::count_if(alertDefinitions_.begin(), alertDefinitions_.end(),
                                               [](const AlertDefinition& rule) { return rule.enabled; }));
  info.unreadAlerts = unreadAlertCount();
  info.paused = host_.monitoringPaused();
  const std::array<std::uint64_t, 4> incidents = peers_->incidents.incidentCounts();
  for (const std::uint64_t count : incidents) info.incidents += count;
  info.highestSeverity = highestSeverityName(incidents);
  alertNotifier_->setToolTip(trayTooltipText(info));
  alertNotifier_->setImage(info.paused             ? TrayImage::paused
                           : info.unreadAlerts > 0 ? TrayImage::unread
                                                   : TrayImage::normal);
  alertNotifier_->setShown(settings_.settings().general.trayIcon || info.unreadAlerts > 0 ||
                           !host_.window().isVisible());
}

void AlertsComponent::wireTrayMenu() {
  alertNotifier_->setMenuHandlers([this](QMenu& menu) { fillTrayMenu(menu); },
                                  [this](int command) { runTrayCommand(command); },
                                  [this] { runTrayCommand(cmd::kTrayOpen); });
}

bool AlertsComponent::keepsTrayIcon() const {
  return role_ != WindowRole::Linked && !host_.forensicMode();
}

void AlertsComponent::fillTrayMenu(QMenu& menu) {
  TrayMenuState state;
  state.paused = host_.monitoringPaused();
  state.unreadAlerts = unreadAlertCount();
  state.monitoredFiles = host_.monitoredFileCount();
  state.highestSeverity = highestSeverityName(peers_->incidents.incidentCounts());
  buildTrayMenu(menu, state);
  // An item whose command this window cannot carry out is greyed, as in the main menu.
  for (QAction* action : menu.actions()) {
    const std::uint32_t id = commandIdOf(action);
    if (id != 0 && id != cmd::kTrayOpen && id != cmd::kTrayExit && !host_.commandAvailable(id))
      action->setEnabled(false);
  }
}

void AlertsComponent::runTrayCommand(int command) {
  const auto id = static_cast<std::uint16_t>(command);
  switch (id) {
    case cmd::kTrayOpen:
      host_.bringToFront();
      // A window in front may need the icon no longer.
      return host_.updateTrayIcon();
    case cmd::kTrayExit:
      return host_.confirmClose(true);
    case cmd::kPauseAllMonitoring:
    case cmd::kAbout:
      // These need no window behind them.
      return host_.dispatchCommand(id);
    default:
      host_.bringToFront();
      host_.updateTrayIcon();
      return host_.dispatchCommand(id);
  }
}

bool AlertsComponent::notifyThroughTray(const NotificationRequest& request) {
  if (!alertNotifier_ || !keepsTrayIcon()) return false;
  return alertNotifier_->notify(request);
}

}  // namespace qv::app

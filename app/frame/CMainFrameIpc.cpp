// The window's side of the requests from other processes and of its own start request: the queue is
// drained here, and the adapter that carries the requests out (hosts/windows/FrameIpcHost) calls the
// members below. What a request kind does is decided by the dispatch (ipc/dispatch).

#include <QApplication>

#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/dialogs/OpenDialog.h"
#include "app/explorer/IExplorerFolders.h"
#include "app/fileopening/IFileOpening.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/frame/hosts/windows/FrameIpcHost.h"
#include "app/frame/messages/FirstPaintCall.h"
#include "app/monitoring/BackgroundDocuments.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/recent/IRecentEntries.h"
#include "app/searches/ISearchSessions.h"
#include "app/session/SessionComponent.h"
#include "app/settings/SettingsWindowComponent.h"
#include "app/settingssave/ISettingsSaves.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/settings/RecentLists.h"
#include "core/text/paths/PathText.h"
#include "formats/custom/CustomFormatStore.h"
#include "ipc/dispatch/IpcRequestDispatch.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "sources/watch/TailMonitor.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
void CMainFrame::OnIpcRequests() {
  // Requests that arrive before the previous session is back wait for it, so that they open into it
  // rather than being overtaken by the restored layout.
  // So do those that arrive before the services started after the first frame (a tool call is traced,
  // a job is kept in the history).
  if (!components_->session_->sessionRestorePending() && !FirstPaintCall::pending(*this))
    return onIpcRequests(components_->ipcHandlers());
  std::vector<IpcCommand> arrived = takeIpcRequests(components_->ipcHandlers());
  if (arrived.empty()) return;
  // Kept until the window is ready: their senders are told now that this window took them.
  components_->session_->holdRequests(
      keepHandOvers(std::move(arrived), components_->session_->heldRequests()));
}

void CMainFrame::handleIpcCommand(const IpcCommand& command) {
  qv::handleIpcCommand(components_->ipcHandlers(), command);
}

void CMainFrame::reloadCustomFormats(bool onlyWhenChanged) {
  if (!state_->customFormats_ || !state_->workspace_) return;
  if (onlyWhenChanged) {
    auto changed = state_->customFormats_->reloadIfChanged();
    if (!changed || !*changed) return;
  } else if (auto reloaded = state_->customFormats_->reload(); !reloaded) {
    return;
  }
  state_->workspace_->setCustomFormats(state_->customFormats_);
  // The sessions share the store; each chooses again with the new set where it may change its format.
  for (const std::uint32_t documentId : state_->workspace_->fileDocumentIds())
    if (DocumentSession* session = state_->workspace_->findEntryById(documentId))
      session->onCustomFormatsChanged(state_->customFormats_);
  // Files monitored without a tab take the new set too: their alerts read records of the format.
  for (const auto& [path, document] : components_->monitoring_->backgroundDocuments().documents())
    if (document.session) document.session->onCustomFormatsChanged(state_->customFormats_);
  checkCustomFormats();
  components_->status_->updateStatusStrip();
  state_->events_.customFormatsReloaded.notify();
}

void CMainFrame::bringToFront() {
  if (isMinimized()) showNormal();
  // Back from the notification area: files are checked at the shown window's pace again.
  if (!isVisible() && state_->tailMonitor_)
    state_->tailMonitor_->setPollInterval(state_->settings_.monitoring.pollInterval);
  show();
  // The window the user works in is already in front: an open from its own panels only moves the caret.
  if (QApplication::activeWindow() == this && !isMinimized()) return;
  raise();
  activateWindow();
}

void CMainFrame::showRequestedFolder(const IpcCommand& command) {
  if (command.paths.empty()) return;
  const std::u16string& folder = command.paths.front();
  components_->peers().take<IExplorerFolders>().showFolderInExplorer(folder);
  // `varnek folder DIR --search-files TEXT` or `--search-content TEXT`: Advanced Search prefilled for the
  // folder (an empty text only focuses its box); --recursive turns its subfolders on.
  if (command.filePattern || command.contentText) {
    const bool contents = !command.filePattern.has_value();
    prefillFolderSearch(absolutePath(folder), contents,
                        contents ? *command.contentText : *command.filePattern,
                        (command.flags & IpcFlag::Recursive) != 0);
  }
  setStatus(u"Folder: " + absolutePath(folder), false);
}

void CMainFrame::prefillFolderSearch(const std::u16string& folder, bool contents, const std::u16string& text,
                                     bool recursive) {
  components_->peers().take<ISearchSessions>().searchFolder(folder, contents, text, recursive);
}

void CMainFrame::showOpenFilesDialog() {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  const std::vector<RecentItem>& folders =
      components_->peers().take<IRecentEntries>().recentFolders().items();
  open.paths = showOpenDialog(this, false, folders.empty() ? std::u16string() : folders.front().path);
  if (!open.paths.empty()) openFiles(open);
}

void CMainFrame::showOpenFolderDialog() {
  IpcCommand show;
  show.kind = IpcKind::ShowFolder;
  show.paths = showOpenDialog(this, true, {});
  if (!show.paths.empty()) showRequestedFolder(show);
}

void CMainFrame::updateTrayIcon() {
  // The icon and its tooltip live with the alerts (CMainFrameAlerts.cpp).
  components_->alerts_->refreshTrayIcon();
}

bool CMainFrame::sendToTray() {
  return hideToNotificationArea();
}

bool CMainFrame::hideToNotificationArea() {
  if (!components_->alerts_->trayNotifier() || !components_->alerts_->keepsTrayIcon() ||
      !TrayNotifier::available()) {
    showMinimized();
    // Only a request from outside gets here (the menu item is grayed, closing exits instead): it is told
    // why the window did not go where it was sent.
    setStatus(TrayNotifier::available()
                  ? u"This window keeps no notification-area icon - Varnek was minimized instead"
                  : u"This desktop has no notification area - Varnek was minimized instead",
              true);
    return false;
  }
  // The tool view in front stops its work before the window goes.
  if (components_->bottomPanel_->toolPanel() != nullptr)
    components_->bottomPanel_->toolPanel()->setShown(false);
  hide();
  if (state_->tailMonitor_)
    state_->tailMonitor_->setPollInterval(state_->settings_.monitoring.pollIntervalHidden);
  updateTrayIcon();
  return true;
}

void CMainFrame::scheduleSettingsSave() {
  scheduleSettingsSave(kSettingsSaveDelayMs);
}

void CMainFrame::redrawTabStrips() {
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->refreshTabStrips();
}

void CMainFrame::openFiles(const IpcCommand& command) {
  // One refresh of the status strip once the files opened and the caret went where the command said.
  StatusComponent& status = *components_->status_;
  status.holdStripUpdates();
  components_->peers().take<IFileOpening>().openFiles(command);
  status.releaseStripUpdates();
}

bool CMainFrame::saveSettings(bool force) {
  return components_->peers().take<ISettingsSaves>().saveSettings(force);
}

Status CMainFrame::saveSettingsNow() {
  return components_->peers().take<ISettingsSaves>().saveSettingsNow();
}

}  // namespace qv::app

// The window's answers to the Alert Events view.

#include "app/frame/hosts/alerts/FrameAlertEventsHost.h"

#include "app/alerts/AlertsComponent.h"
#include "app/explorer/ExplorerComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/frame/hosts/alerts/FrameAlertsHost.h"
#include "app/managealerts/ManageAlertsComponent.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportService.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

Workspace* FrameAlertEventsHost::workspace() const {
  return frame_.state().workspace_.get();
}
void FrameAlertEventsHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}
bool FrameAlertEventsHost::activateDocumentTab(std::uint32_t documentId) {
  return frame_.components().alertsHost_->activateDocumentTab(documentId);
}
void FrameAlertEventsHost::goToRange(std::uint64_t anchor, std::uint64_t caret) {
  frame_.bottomPanel().goToRange(anchor, caret);
}
void FrameAlertEventsHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}
void FrameAlertEventsHost::revealPathInExplorer(const std::u16string& path) {
  frame_.explorer().revealPathInExplorer(path);
}

QWidget* FrameAlertEventsHost::dialogOwner() {
  return &frame_;
}
void FrameAlertEventsHost::updateTrayIcon() {
  frame_.updateTrayIcon();
}
void FrameAlertEventsHost::showToolView(std::u16string_view key, bool focus) {
  frame_.bottomPanel().showToolView(key, focus);
}
void FrameAlertEventsHost::refreshToolPanel() {
  if (frame_.bottomPanel().toolPanel() != nullptr) frame_.bottomPanel().toolPanel()->refreshActiveView();
}
void FrameAlertEventsHost::exportTable(TableExportRequest request) {
  frame_.tableExport().exportTable(std::move(request));
}

void FrameAlertEventsHost::showManageAlerts(const std::u16string& alertId, const std::u16string& incidentId) {
  frame_.manageAlerts().showManageAlerts(nullptr, alertId, incidentId);
}

}  // namespace qv::app

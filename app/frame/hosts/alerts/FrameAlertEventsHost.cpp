// The window's answers to the Alert Events view.

#include "app/frame/hosts/alerts/FrameAlertEventsHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/tableexport/ExportService.h"
#include "app/workspaceview/CWorkspaceView.h"

namespace qv::app {

Workspace* FrameAlertEventsHost::workspace() const {
  return frame_.state().workspace_.get();
}
void FrameAlertEventsHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}
bool FrameAlertEventsHost::activateDocumentTab(std::uint32_t documentId) {
  return frame_.activateDocumentTab(documentId);
}
void FrameAlertEventsHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

QWidget* FrameAlertEventsHost::dialogOwner() {
  return &frame_;
}
void FrameAlertEventsHost::updateTrayIcon() {
  frame_.updateTrayIcon();
}
void FrameAlertEventsHost::exportTable(TableExportRequest request) {
  frame_.tableExport().exportTable(std::move(request));
}

}  // namespace qv::app

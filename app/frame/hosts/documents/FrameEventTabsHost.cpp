#include "app/frame/hosts/documents/FrameEventTabsHost.h"

#include "app/eventtab/EventTabsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Workspace* FrameEventTabsHost::workspace() const {
  return frame_.state().workspace_.get();
}

bool FrameEventTabsHost::exiting() const {
  return frame_.state().exiting_;
}

CEventLogView* FrameEventTabsHost::findEventView(std::uint32_t viewId) const {
  return frame_.state().workspaceView_ != nullptr ? frame_.state().workspaceView_->findEventView(viewId)
                                                  : nullptr;
}

void FrameEventTabsHost::refreshWorkspaceView() {
  frame_.refreshWorkspaceView();
}

void FrameEventTabsHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

void FrameEventTabsHost::refreshViewsOfDocument(std::uint32_t documentId) {
  if (frame_.state().workspaceView_ != nullptr)
    frame_.state().workspaceView_->refreshViewsOfDocument(documentId);
}

void FrameEventTabsHost::refreshTabStrips() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->refreshTabStrips();
}

void FrameEventTabsHost::dispatchCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

QWidget* FrameEventTabsHost::dialogParent() {
  return &frame_;
}

ExportService& FrameEventTabsHost::tableExport() {
  return frame_.tableExport();
}

void FrameEventTabsHost::postEventFindStep() {
  postFrameMessage(&frame_, FrameMessage::EventFindStep);
}

std::uint32_t FrameEventTabsHost::rowsPerPageOf(std::uint32_t viewId) const {
  return frame_.rowsPerPageOf(viewId);
}

}  // namespace qv::app

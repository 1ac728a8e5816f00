/*
 * Answers the side panels from the window's state and sends their commands and menus back through
 * the window. The position and record are asked of the window on each call, so the panels see its
 * present answer.
 */
#include "app/frame/hosts/panels/FrameInspectorHost.h"

#include "app/alerts/AlertsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "formats/custom/CustomFormatStore.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

CShellLayout* FrameInspectorHost::shellLayout() const {
  return frame_.state().shellLayout_;
}

void FrameInspectorHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

TabView& FrameInspectorHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

CurrentPosition FrameInspectorHost::currentPosition() {
  return frame_.currentPosition();
}

std::shared_ptr<const CurrentRecord> FrameInspectorHost::currentRecord() {
  return frame_.currentRecord();
}

// Takes the store from the workspace, not from the window's own state. The raw pointer does not
// keep the store alive, so ask again instead of holding on to it.
const CustomFormatStore* FrameInspectorHost::customFormats() const {
  return frame_.state().workspace_->customFormats().get();
}

TailMonitor* FrameInspectorHost::tailMonitor() const {
  return frame_.state().tailMonitor_.get();
}

// When the workspace has no mode for the document, a default RefreshMode is returned.
RefreshMode FrameInspectorHost::refreshModeOf(std::uint32_t documentId) const {
  return frame_.state().workspace_->refreshModeOf(documentId).value_or(RefreshMode{});
}

bool FrameInspectorHost::commandAvailable(std::uint32_t id) const {
  return frame_.commandAvailable(id);
}

// The id is 16 bits wide here but 32 in commandAvailable, so ids must fit in 16 bits.
void FrameInspectorHost::dispatchCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

QWidget* FrameInspectorHost::dialogOwner() {
  return &frame_;
}

void FrameInspectorHost::trackCommandMenu(QMenu& menu, QPoint screen) {
  frame_.trackCommandMenu(menu, screen);
}

}  // namespace qv::app

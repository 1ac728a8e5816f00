/*
 * Sends the Explorer panel's commands to the window and tells it which paths are open.
 */
#include "app/frame/hosts/panels/FrameExplorerHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void FrameExplorerHost::handleIpcCommand(const IpcCommand& command) {
  frame_.handleIpcCommand(command);
}

QWidget* FrameExplorerHost::dialogOwner() {
  return &frame_;
}

// A path is open when the workspace has a session for it; without a workspace no path is.
bool FrameExplorerHost::isOpen(const std::u16string& path) const {
  return frame_.state().workspace_ && frame_.state().workspace_->sessionByPath(path) != nullptr;
}

}  // namespace qv::app

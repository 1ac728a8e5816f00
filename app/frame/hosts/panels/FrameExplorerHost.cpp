#include "app/frame/hosts/panels/FrameExplorerHost.h"

#include "app/drop/SourceDropComponent.h"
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

bool FrameExplorerHost::isOpen(const std::u16string& path) const {
  return frame_.state().workspace_ && frame_.state().workspace_->sessionByPath(path) != nullptr;
}

void FrameExplorerHost::openInNewSplit(const std::function<void()>& opener) {
  if (!frame_.state().workspace_) return;
  frame_.sourceDrops().openInTarget(frame_.state().workspace_->activePaneId(), TabPlacement::RightOf,
                                    [&](std::uint32_t) { opener(); });
}

}  // namespace qv::app

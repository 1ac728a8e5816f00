#include "app/frame/hosts/panels/FrameExplorerHost.h"

#include "app/aiaccess/AiAccessComponent.h"
#include "app/drop/SourceDropComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/inspector/InspectorComponent.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void FrameExplorerHost::handleIpcCommand(const IpcCommand& command) {
  frame_.handleIpcCommand(command);
}

QWidget* FrameExplorerHost::dialogOwner() {
  return &frame_;
}

void FrameExplorerHost::applyPanelLayout() {
  frame_.inspector().applyPanelLayout();
}

void FrameExplorerHost::togglePanel(bool inspector) {
  frame_.inspector().togglePanel(inspector);
}

bool FrameExplorerHost::isOpen(const std::u16string& path) const {
  return frame_.state().workspace_ && frame_.state().workspace_->sessionByPath(path) != nullptr;
}

void FrameExplorerHost::openInNewSplit(const std::function<void()>& opener) {
  if (!frame_.state().workspace_) return;
  frame_.sourceDrops().openInTarget(frame_.state().workspace_->activePaneId(), TabPlacement::RightOf,
                                    [&](std::uint32_t) { opener(); });
}

AiAccessView FrameExplorerHost::aiAccessView(const std::u16string& path, bool isFolder) {
  return frame_.aiAccess().aiAccessView(path, isFolder);
}

void FrameExplorerHost::onAiAccessAction(AiAccessAction action, const std::vector<std::u16string>& paths,
                                         bool folders) {
  frame_.aiAccess().onAiAccessAction(action, paths, folders, u"File Explorer");
}

}  // namespace qv::app

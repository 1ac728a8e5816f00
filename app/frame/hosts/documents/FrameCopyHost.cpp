#include "app/frame/hosts/documents/FrameCopyHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

TabView& FrameCopyHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

const TabView* FrameCopyHost::knownTailState(std::uint32_t viewId) const {
  const auto tail = frame_.state().tailStates_.find(viewId);
  return tail != frame_.state().tailStates_.end() ? &tail->second : nullptr;
}

CTailView* FrameCopyHost::findTailViewOf(std::uint32_t viewId) const {
  return frame_.findTailViewOf(viewId);
}

DocumentSession* FrameCopyHost::findDocument(std::uint32_t documentId) const {
  return frame_.state().workspace_ ? frame_.state().workspace_->findEntryById(documentId) : nullptr;
}

}  // namespace qv::app

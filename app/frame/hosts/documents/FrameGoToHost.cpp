/*
 * Serves Go To by looking up views and records through the window and by moving the caret of the
 * active tail view.
 */
#include "app/frame/hosts/documents/FrameGoToHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/status/StatusComponent.h"
#include "app/views/logview/CTailView.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// A window without a workspace gives null, so the caller has one case to test.
const ViewState* FrameGoToHost::findView(std::uint32_t viewId) const {
  return frame_.state().workspace_ ? frame_.state().workspace_->findView(viewId) : nullptr;
}

QWidget* FrameGoToHost::dialogOwner() {
  return &frame_;
}

TabView& FrameGoToHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

std::shared_ptr<const CurrentRecord> FrameGoToHost::currentRecord() {
  return frame_.currentRecord();
}

// With no active tail view the move is dropped without notice.
void FrameGoToHost::moveActiveCaretTo(std::uint64_t offset) {
  if (CTailView* view = frame_.activeTailView()) view->moveCaretToOffset(offset);
}

}  // namespace qv::app

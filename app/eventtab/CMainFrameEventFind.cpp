// Find in an event tab. Its rows live on this thread, so the find runs here in bounded steps, one
// posted message at a time, and never holds the window for long.

#include <chrono>
#include <cstdint>

#include "app/findbar/FindBarComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameMessages.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::runEventFind(std::uint32_t viewId, const FindSettings& query, SearchDirection direction) {
  if (!workspace_) return;
  workspace_->startEventFind(viewId, query, direction, rowsPerPageOf(viewId));
  const ViewState* view = workspace_->findView(viewId);
  if (view != nullptr && view->findState == FindState::Searching) postDeferredUpdate();
}

void CMainFrame::postDeferredUpdate() {
  if (eventFindStepPosted_) return;
  postFrameMessage(this, FrameMessage::EventFindStep);
  eventFindStepPosted_ = true;
}

void CMainFrame::OnEventFindStep() {
  eventFindStepPosted_ = false;
  if (!workspace_ || exiting_) return;
  const Workspace::EventFindStepResult result = workspace_->stepEventFinds(std::chrono::steady_clock::now());
  const ViewState* active = workspace_->activeView();
  for (const std::uint32_t viewId : result.changed) {
    if (active != nullptr && active->viewId == viewId) findBar_->findStatusText(viewId);
    const ViewState* view = workspace_->findView(viewId);
    if (view == nullptr || view->findState != FindState::Found || !view->eventMatchHighlight ||
        !view->eventMatch)
      continue;
    if (CEventLogView* shown = findEventLogViewOf(viewId)) {
      shown->goToRow(view->eventMatch->sequence);
    } else if (workspaceView_ != nullptr) {
      workspaceView_->refreshViewsOfDocument(view->documentId);
    }
  }
  if (result.stepAgain) postDeferredUpdate();
}

}  // namespace qv::app

/*
 * Answers what lies under a dragged source and passes the drop to the frame's openings of files,
 * event logs or folders. Position questions go to the workspace view, which may be absent.
 * Feedback leaves as an event, so nothing is drawn here.
 */
#include "app/frame/hosts/windows/FrameSourceDropHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/tabdrag/TabDragComponent.h"
#include "app/workspaceview/CWorkspaceView.h"

namespace qv::app {

Workspace* FrameSourceDropHost::workspace() const {
  return frame_.state().workspace_.get();
}

bool FrameSourceDropHost::exiting() const {
  return frame_.state().exiting_;
}

QWidget& FrameSourceDropHost::window() {
  return frame_;
}

std::optional<WorkspaceDropTarget> FrameSourceDropHost::dropTargetAt(QPoint screen) const {
  // Without a view the caller gets an empty optional, not an error.
  if (frame_.state().workspaceView_ == nullptr) return std::nullopt;
  return frame_.state().workspaceView_->dropTargetAt(screen);
}

CMetricsView* FrameSourceDropHost::metricsViewOf(std::uint32_t paneId) const {
  // Null covers a missing workspace view, so callers must test the result.
  return frame_.state().workspaceView_ != nullptr ? frame_.state().workspaceView_->metricsViewOf(paneId)
                                                  : nullptr;
}

void FrameSourceDropHost::refreshWorkspaceView() {
  frame_.refreshWorkspaceView();
}

void FrameSourceDropHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}

void FrameSourceDropHost::openEventLog(const IpcCommand& command) {
  frame_.openEventLog(command);
}

void FrameSourceDropHost::showRequestedFolder(const IpcCommand& command) {
  frame_.showRequestedFolder(command);
}

void FrameSourceDropHost::showDropFeedback(const DragAnswer& answer) {
  // Passes the answer to whatever listens to dropAnswered.
  frame_.state().events_.dropAnswered.notify(answer);
}

}  // namespace qv::app

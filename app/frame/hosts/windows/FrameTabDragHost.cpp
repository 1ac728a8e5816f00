/*
 * Answers a tab drag's questions from the frame's state and passes its requests on, holding only
 * the reference to the frame. The calls on the workspace view are guarded, so a frame without one
 * gives no target and no rectangle and shows no marker. Drop feedback goes out as events of the
 * frame, while tab moves go to the frame's own members.
 */
#include "app/frame/hosts/windows/FrameTabDragHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/workspaceview/CWorkspaceView.h"

namespace qv::app {

Workspace* FrameTabDragHost::workspace() const {
  return frame_.state().workspace_.get();
}

bool FrameTabDragHost::exiting() const {
  return frame_.state().exiting_;
}

const std::u16string& FrameTabDragHost::instanceId() const {
  return frame_.state().windowId_;
}

const std::u16string& FrameTabDragHost::groupId() const {
  return frame_.state().groupId_;
}

QWidget& FrameTabDragHost::window() {
  return frame_;
}

std::optional<WorkspaceDropTarget> FrameTabDragHost::dropTargetAt(QPoint screen) const {
  if (frame_.state().workspaceView_ == nullptr) return std::nullopt;
  return frame_.state().workspaceView_->dropTargetAt(screen);
}

void FrameTabDragHost::showTabDropMarker(std::uint32_t paneId, int index, bool valid) {
  if (frame_.state().workspaceView_ != nullptr)
    frame_.state().workspaceView_->showTabDropMarker(paneId, index, valid);
}

std::optional<QRect> FrameTabDragHost::paneRect(std::uint32_t paneId) const {
  // A missing view and a pane without a group both end as a null group, so one check covers them.
  const CTabGroupView* group =
      frame_.state().workspaceView_ != nullptr ? frame_.state().workspaceView_->groupOf(paneId) : nullptr;
  if (group == nullptr) return std::nullopt;
  // Only the corner is mapped to the screen: an 800 by 600 group whose corner lies at (100, 50)
  // gives QRect(100, 50, 800, 600).
  return QRect(group->mapToGlobal(QPoint(0, 0)), group->size());
}

void FrameTabDragHost::showDropFeedback(const DragAnswer& answer) {
  frame_.state().events_.dropAnswered.notify(answer);
}

void FrameTabDragHost::hideDropFeedback() {
  frame_.state().events_.dropEnded.notify();
}

void FrameTabDragHost::storeTailState(std::uint32_t viewId) {
  frame_.storeTailState(viewId);
}

void FrameTabDragHost::moveTabInWindow(std::uint32_t viewId, const WorkspaceTarget& target) {
  frame_.moveTabInWindow(viewId, target);
}

}  // namespace qv::app

/*
 * Carries out on the frame what a tab transfer asks for: closing a view, raising the window,
 * finding a drop target. Requests that need the workspace view do nothing, or give no target,
 * while there is none.
 */
#include "app/frame/hosts/windows/FrameTabTransferHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/session/SessionComponent.h"
#include "app/workspaceview/CWorkspaceView.h"

namespace qv::app {

std::shared_ptr<const std::atomic<bool>> FrameTabTransferHost::aliveFlag() const {
  return frame_.state().alive_;
}

std::function<void()> FrameTabTransferHost::transferResultsPoster() const {
  // The flag is captured beside the raw frame pointer and read first, so the pointer is used only
  // when the flag still reads true.
  return [frame = &frame_, alive = frame_.state().alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::TabTransfer);
  };
}

void FrameTabTransferHost::closeView(std::uint32_t viewId) {
  frame_.closeView(viewId);
}

void FrameTabTransferHost::bringToFront() {
  frame_.bringToFront();
}

void FrameTabTransferHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

std::optional<WorkspaceDropTarget> FrameTabTransferHost::dropTargetAt(QPoint point) {
  if (frame_.state().workspaceView_ == nullptr) return std::nullopt;
  return frame_.state().workspaceView_->dropTargetAt(point);
}

void FrameTabTransferHost::hideDropFeedback() {
  // The marker is cleared on the view before the subscribers hear that the drop has ended.
  if (frame_.state().workspaceView_ != nullptr)
    frame_.state().workspaceView_->showTabDropMarker(0, -1, false);
  frame_.state().events_.dropEnded.notify();
}

bool FrameTabTransferHost::windowContains(QPoint screen) const {
  return frame_.frameGeometry().contains(screen);
}

}  // namespace qv::app

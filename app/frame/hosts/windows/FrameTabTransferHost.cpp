#include "app/frame/hosts/windows/FrameTabTransferHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/livesources/LiveSourcesComponent.h"
#include "app/session/SessionComponent.h"
#include "app/tabdrag/TabDragComponent.h"
#include "app/workspaceview/CWorkspaceView.h"

namespace qv::app {

Workspace* FrameTabTransferHost::workspace() const {
  return frame_.state().workspace_.get();
}

WindowRole FrameTabTransferHost::windowRole() const {
  return frame_.state().role_;
}

const std::u16string& FrameTabTransferHost::instanceId() const {
  return frame_.state().windowId_;
}

const std::u16string& FrameTabTransferHost::groupId() const {
  return frame_.state().groupId_;
}

const std::u16string& FrameTabTransferHost::mainPipeName() const {
  return frame_.state().mainPipeName_;
}

bool FrameTabTransferHost::exiting() const {
  return frame_.state().exiting_;
}

std::shared_ptr<const std::atomic<bool>> FrameTabTransferHost::aliveFlag() const {
  return frame_.state().alive_;
}

std::function<void()> FrameTabTransferHost::transferResultsPoster() const {
  return [frame = &frame_, alive = frame_.state().alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::TabTransfer);
  };
}

void FrameTabTransferHost::storeTailState(std::uint32_t viewId) {
  frame_.storeTailState(viewId);
}

void FrameTabTransferHost::closeView(std::uint32_t viewId) {
  frame_.closeView(viewId);
}

void FrameTabTransferHost::bringToFront() {
  frame_.bringToFront();
}

void FrameTabTransferHost::refreshSource(std::uint32_t documentId) {
  frame_.liveSources().refreshSource(documentId);
}

void FrameTabTransferHost::activateDocument(std::uint32_t viewId) {
  frame_.activateDocument(viewId);
}

void FrameTabTransferHost::refreshWorkspaceView() {
  frame_.refreshWorkspaceView();
}

void FrameTabTransferHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

std::optional<WorkspaceDropTarget> FrameTabTransferHost::dropTargetAt(QPoint point) {
  if (frame_.state().workspaceView_ == nullptr) return std::nullopt;
  return frame_.state().workspaceView_->dropTargetAt(point);
}

void FrameTabTransferHost::hideDropFeedback() {
  if (frame_.state().workspaceView_ != nullptr)
    frame_.state().workspaceView_->showTabDropMarker(0, -1, false);
  frame_.state().events_.dropEnded.notify();
}

bool FrameTabTransferHost::tabDragActive() const {
  return frame_.tabDrags().tabDragActive();
}

bool FrameTabTransferHost::windowContains(QPoint screen) const {
  return frame_.frameGeometry().contains(screen);
}

void FrameTabTransferHost::showDragGhost(QPoint screen, std::u16string_view hint) {
  frame_.tabDrags().showDragGhost(screen, hint);
}

void FrameTabTransferHost::showNewWindowCursor(bool shown) {
  frame_.tabDrags().showNewWindowCursor(shown);
}

}  // namespace qv::app

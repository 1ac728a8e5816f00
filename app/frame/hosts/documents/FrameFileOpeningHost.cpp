/*
 * Answers file opening from the window's shared state and passes its actions on to the window or
 * its workspace view. Nothing is cached here, so an answer holds for the moment of the call. The
 * raw pointers handed out stay owned by the smart pointers in that state.
 */
#include "app/frame/hosts/documents/FrameFileOpeningHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Workspace* FrameFileOpeningHost::workspace() const {
  return frame_.state().workspace_.get();
}

ArchiveMemberJobs* FrameFileOpeningHost::archiveJobs() const {
  return frame_.state().archiveJobs_.get();
}

bool FrameFileOpeningHost::exiting() const {
  return frame_.state().exiting_;
}

// The callback may run after the window is gone, so it carries its own copy of the shared alive
// flag. The flag is read first: once it is false, the frame pointer goes unused and no message is
// posted.
std::function<void()> FrameFileOpeningHost::probeResultsPoster() {
  return [frame = &frame_, alive = frame_.state().alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::PathProbeResults);
  };
}

void FrameFileOpeningHost::refreshWorkspaceView() {
  frame_.refreshWorkspaceView();
}

void FrameFileOpeningHost::refreshTrayIconSoon() {
  frame_.scheduleTrayRefresh(CMainFrame::kTrayRefreshDelayMs);
}

void FrameFileOpeningHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

TabView& FrameFileOpeningHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

void FrameFileOpeningHost::storeTailState(std::uint32_t viewId) {
  frame_.storeTailState(viewId);
}

std::uint32_t FrameFileOpeningHost::rowsPerPageOf(std::uint32_t viewId) const {
  return frame_.rowsPerPageOf(viewId);
}

// Does nothing while there is no workspace view.
void FrameFileOpeningHost::refreshViewsOfDocument(std::uint32_t documentId, std::uint32_t caretMovedView) {
  if (frame_.state().workspaceView_ != nullptr)
    frame_.state().workspaceView_->refreshViewsOfDocument(documentId, caretMovedView);
}

void FrameFileOpeningHost::onViewStateChanged(std::uint32_t viewId) {
  frame_.onViewStateChanged(viewId);
}

}  // namespace qv::app

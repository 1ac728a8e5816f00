/*
 * Gives session restore and workspace save the window's workspace and archive jobs, and passes on
 * the view changes they ask for. Calls that go to the workspace view do nothing while there is
 * none.
 */
#include "app/frame/hosts/documents/FrameSessionHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Workspace* FrameSessionHost::workspace() const {
  return frame_.state().workspace_.get();
}

ArchiveMemberJobs* FrameSessionHost::archiveJobs() const {
  return frame_.state().archiveJobs_.get();
}

bool FrameSessionHost::exiting() const {
  return frame_.state().exiting_;
}

bool FrameSessionHost::sessionPersistenceEnabled() const {
  return frame_.sessionPersistenceEnabled();
}

void FrameSessionHost::refreshWorkspaceView() {
  frame_.refreshWorkspaceView();
}

void FrameSessionHost::refreshViewsOfDocument(std::uint32_t documentId) {
  if (frame_.state().workspaceView_ != nullptr)
    frame_.state().workspaceView_->refreshViewsOfDocument(documentId);
}

void FrameSessionHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

void FrameSessionHost::onViewActivated(std::uint32_t viewId) {
  frame_.onViewActivated(viewId);
}

// Erasing an id that has no entry changes nothing. After this call, pointers to that view's entry,
// such as those from FrameFindBarHost::knownTailState, are no longer valid.
void FrameSessionHost::forgetTailState(std::uint32_t viewId) {
  frame_.state().tailStates_.erase(viewId);
}

void FrameSessionHost::scheduleTrayRefresh(std::int64_t delayMs) {
  frame_.scheduleTrayRefresh(delayMs);
}

}  // namespace qv::app

#include "app/frame/hosts/documents/FrameSessionHost.h"

#include "app/eventtab/EventTabsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/gotodialog/GoToComponent.h"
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

void FrameSessionHost::forgetTailState(std::uint32_t viewId) {
  frame_.state().tailStates_.erase(viewId);
}

void FrameSessionHost::goToTime(const RecordTime& time) {
  frame_.goTo().goToTime(time);
}

void FrameSessionHost::selectRestoredEvent(std::uint32_t documentId, std::uint32_t viewId,
                                           std::uint64_t recordId) {
  frame_.components().eventTabs_->selectRestoredEvent(documentId, viewId, recordId);
}

void FrameSessionHost::scheduleTrayRefresh(std::int64_t delayMs) {
  frame_.scheduleTrayRefresh(delayMs);
}

}  // namespace qv::app

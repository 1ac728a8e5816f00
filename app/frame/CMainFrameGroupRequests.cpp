// The requests of the other windows of the group, as IIpcRequestHost receives them: each goes to the
// linked windows or to the tabs that move between windows.

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/linked/LinkedWindowsComponent.h"
#include "app/transfer/TabTransferComponent.h"

namespace qv::app {

InstanceCoordinator* CMainFrame::ownCoordinator() {
  return components_->linkedWindows_->ownCoordinator();
}

void CMainFrame::spawnLinkedWindow(const std::vector<LinkedSource>& sources, std::uint64_t active) {
  components_->linkedWindows_->spawnLinked(sources, active, false, std::nullopt);
}

void CMainFrame::linkedCommand(const IpcCommand& command) {
  components_->linkedWindows_->linkedCommand(command);
}

void CMainFrame::adoptLinkedWindowList(const IpcCommand& command) {
  components_->linkedWindows_->adoptLinkedWindowList(command);
}

void CMainFrame::adoptMainWindowSettings(const IpcCommand& command) {
  components_->linkedWindows_->adoptMainWindowSettings(command);
}

bool CMainFrame::forwardToPrimary(const IpcCommand& command) {
  return components_->linkedWindows_->forwardToPrimary(command);
}

void CMainFrame::receiveViewTransfer(const IpcCommand& command) {
  components_->tabTransfer_->receiveViewTransfer(command);
}

void CMainFrame::answerTransferQuestion(const IpcCommand& command) {
  components_->tabTransfer_->answerTransferQuestion(command);
}

void CMainFrame::takeViewDrop(const IpcCommand& command) {
  components_->tabTransfer_->takeViewDrop(command);
}

}  // namespace qv::app

#include "app/frame/hosts/alerts/FrameEvidenceHost.h"

#include "app/frame/CMainFrame.h"
#include "incidents/store/IncidentStore.h"

namespace qv::app {

Workspace* FrameEvidenceHost::workspace() {
  return frame_.workspace();
}

JobList& FrameEvidenceHost::jobList() {
  return frame_.jobList();
}

QWidget* FrameEvidenceHost::dialogOwner() {
  return &frame_;
}

void FrameEvidenceHost::refreshJobProgress() {
  frame_.refreshJobProgress();
}

void FrameEvidenceHost::openRequestedFiles(const IpcCommand& open) {
  frame_.handleIpcCommand(open);
}

std::u16string FrameEvidenceHost::windowIdentity() const {
  return frame_.instanceId();
}

void FrameEvidenceHost::exportFileHashes(QWidget* owner, HashExportRequest request) {
  frame_.tableExport().exportFileHashes(owner, std::move(request));
}

}  // namespace qv::app

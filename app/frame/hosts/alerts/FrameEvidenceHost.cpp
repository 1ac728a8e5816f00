#include "app/frame/hosts/alerts/FrameEvidenceHost.h"

#include "app/frame/CMainFrame.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/problems/ProblemsComponent.h"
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

bool FrameEvidenceHost::showInFileManager(const std::u16string& path) {
  return frame_.problems().revealPath(path);
}

std::u16string FrameEvidenceHost::windowIdentity() const {
  return frame_.instanceId();
}

std::u16string FrameEvidenceHost::dataNodeId() {
  return frame_.mcpCalls().nodeId();
}

void FrameEvidenceHost::exportFileHashes(QWidget* owner, HashExportRequest request) {
  frame_.tableExport().exportFileHashes(owner, std::move(request));
}

}  // namespace qv::app

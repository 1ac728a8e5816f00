// The window's answers to the tool calls of AI clients.

#include "app/frame/hosts/ai/FrameMcpCallsHost.h"

#include <QPointer>

#include "app/evidence/EvidenceComponent.h"
#include "app/evidence/McpEvidenceCapture.h"
#include "app/filehash/FileHashComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/frame/hosts/alerts/FrameEvidenceHost.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/livesources/LiveSourcesComponent.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Workspace* FrameMcpCallsHost::workspace() const {
  return frame_.state().workspace_.get();
}
bool FrameMcpCallsHost::exiting() const {
  return frame_.state().exiting_;
}
std::u16string FrameMcpCallsHost::instanceId() const {
  return frame_.state().windowId_;
}
std::u16string FrameMcpCallsHost::groupId() const {
  return frame_.state().groupId_;
}

JobList& FrameMcpCallsHost::jobList() {
  return frame_.state().jobList_;
}
void FrameMcpCallsHost::refreshJobProgress() {
  frame_.refreshJobProgress();
}
std::function<void()> FrameMcpCallsHost::pendingToolsWaker() {
  return [frame = QPointer<CMainFrame>(&frame_)] {
    if (frame) postFrameMessage(frame, FrameMessage::PollToolCalls);
  };
}

void FrameMcpCallsHost::reloadCustomFormats(bool onlyWhenChanged) {
  frame_.reloadCustomFormats(onlyWhenChanged);
}

std::shared_ptr<FileHashService> FrameMcpCallsHost::fileHashService() {
  return frame_.fileHashes().fileHashService();
}
std::shared_ptr<EvidenceStore> FrameMcpCallsHost::openedEvidenceStore() {
  return frame_.evidence().openedEvidenceStore();
}
std::shared_ptr<EvidenceService> FrameMcpCallsHost::evidenceService() {
  return frame_.evidence().evidenceService();
}

void FrameMcpCallsHost::evidenceDeletionRequested(const std::u16string& packageId) {
  frame_.evidence().evidenceDeletionRequested(packageId);
}
void FrameMcpCallsHost::evidenceChanged() {
  frame_.evidence().evidenceChanged();
}
mcp::EvidenceStart FrameMcpCallsHost::captureEvidence(const mcp::EvidenceAsk& ask) {
  return captureSearchEvidenceForAi(frame_.evidence(), *frame_.components().evidenceHost_, ask);
}

void FrameMcpCallsHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}
void FrameMcpCallsHost::openEventLog(const IpcCommand& command) {
  frame_.openEventLog(command);
}

std::optional<mcp::FileWatchProbe> FrameMcpCallsHost::fileProbe(std::uint32_t documentId) {
  if (!frame_.state().tailMonitor_) return std::nullopt;
  const std::optional<std::uint64_t> watch = frame_.liveSources().watchKeyOf(documentId);
  if (!watch) return std::nullopt;
  const std::optional<TailWatchStatus> status = frame_.state().tailMonitor_->status(*watch);
  if (!status) return std::nullopt;
  return mcp::fileWatchProbeOf(*status);
}

}  // namespace qv::app

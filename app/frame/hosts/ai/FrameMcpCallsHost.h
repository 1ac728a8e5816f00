#pragma once
// The window as the tool calls of AI clients see it: each request goes to the window's own member, or to
// the component that keeps what the tools ask for.

#include "app/mcpcalls/IMcpCallsHost.h"

namespace qv::app {

class CMainFrame;

class FrameMcpCallsHost final : public IMcpCallsHost {
 public:
  explicit FrameMcpCallsHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  bool exiting() const override;
  std::u16string instanceId() const override;
  std::u16string groupId() const override;

  JobList& jobList() override;
  void refreshJobProgress() override;
  std::function<void()> pendingToolsWaker() override;

  void reloadCustomFormats(bool onlyWhenChanged) override;

  std::shared_ptr<FileHashService> fileHashService() override;
  std::shared_ptr<EvidenceStore> openedEvidenceStore() override;
  std::shared_ptr<EvidenceService> evidenceService() override;

  void evidenceDeletionRequested(const std::u16string& packageId) override;
  void evidenceChanged() override;
  mcp::EvidenceStart captureEvidence(const mcp::EvidenceAsk& ask) override;

  void openFiles(const IpcCommand& command) override;
  void openEventLog(const IpcCommand& command) override;
  std::optional<mcp::FileWatchProbe> fileProbe(std::uint32_t documentId) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

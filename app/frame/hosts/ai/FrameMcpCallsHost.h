#pragma once
// The window as the tool calls of AI clients see it: each request goes to the window's own member.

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

  void openFiles(const IpcCommand& command) override;
  void openEventLog(const IpcCommand& command) override;
  std::optional<mcp::FileWatchProbe> watchProbe(std::uint64_t watchKey) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

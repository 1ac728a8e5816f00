#pragma once
// The window as background monitoring sees it: its workspace and watchers, its requests and refreshes.

#include "app/monitoring/IMonitoringHost.h"

namespace qv::app {

class CMainFrame;

class FrameMonitoringHost final : public IMonitoringHost {
 public:
  explicit FrameMonitoringHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  TailMonitor* tailMonitor() const override;
  bool exiting() const override;
  bool safeMode() const override;
  void post(std::function<void()> step) override;
  std::function<void(std::uint32_t)> documentChangedPoster() const override;

  void handleIpcCommand(const IpcCommand& command) override;
  void openFiles(const IpcCommand& command) override;

  void updateTrayIcon() override;
  void refreshTabStrips() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

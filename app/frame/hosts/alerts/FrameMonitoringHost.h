#pragma once
// The window as background monitoring sees it: its workspace and watchers, the incidents, Metric Sets,
// Problems, network probe and refreshes of the window.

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

  void forgetPendingRead(std::uint32_t documentId) override;
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t documentId) const override;

  bool probeNetworkPath(const std::u16string& absolutePath,
                        std::function<void(const PathObservation&)> callback) override;
  void withoutNetworkProbe(const std::function<void()>& retry) override;
  bool networkProbeRetrying() const override;

  void handleIpcCommand(const IpcCommand& command) override;
  void openFiles(const IpcCommand& command) override;

  void updateTrayIcon() override;
  void refreshTabStrips() override;
  void scheduleInspectorRefresh() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

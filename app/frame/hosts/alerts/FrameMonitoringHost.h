#pragma once
// The window as background monitoring sees it: each request goes to the window's own member, or to the
// alerts and conditional monitoring the window keeps.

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

  const std::vector<AlertDefinition>& runningAlerts() const override;
  std::optional<std::vector<AlertDefinition>> storedAlerts() const override;
  std::optional<std::int64_t> lastIncidentTriggerOf(std::uint32_t alertNumber) const override;
  std::vector<AlertEvent> onMetricHit(std::uint32_t number, std::shared_ptr<const AlertMetricHit> hit,
                                      std::int64_t now) override;
  bool alertsRunning() const override;
  void onAlertsFired(std::vector<AlertEvent> events) override;
  MetricSetStore& metricSets() override;
  std::optional<ActivationStatus> alertActivation(std::u16string_view alertId, std::int64_t now) override;
  std::u16string alertActivationText(std::u16string_view alertId) override;
  bool alertActiveNow(const AlertDefinition& definition) override;

  void applyBackgroundLiveAlerts(DocumentSession& session, const NamePattern* pattern) override;
  void takeLiveAlertMatches(std::uint32_t documentId) override;
  void recordRotations(const std::vector<ReplacedFile>& generations) override;
  std::optional<std::uint64_t> linesEvaluated(std::uint32_t documentId) const override;
  void forgetDocumentReads(std::uint32_t documentId) override;
  std::optional<std::uint64_t> watchOf(std::uint32_t documentId) const override;

  void updateSourceProblems(const DocumentSession& session) override;
  void clearSourceProblems(const std::u16string& path) override;

  bool probeNetworkPath(const std::u16string& absolutePath,
                        std::function<void(const PathObservation&)> callback) override;
  void withoutNetworkProbe(const std::function<void()>& retry) override;
  bool networkProbeRetrying() const override;

  IFollowedSeries& series() override;
  void handleIpcCommand(const IpcCommand& command) override;
  void openFiles(const IpcCommand& command) override;

  void updateTrayIcon() override;
  void updateStatusStrip() override;
  void refreshTabStrips() override;
  void scheduleInspectorRefresh() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

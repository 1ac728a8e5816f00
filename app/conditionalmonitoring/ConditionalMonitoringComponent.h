#pragma once
// Conditional monitoring in the window: the monitor store and the activation service, the monitoring
// tick that follows lease expiries and schedule windows, the alerts handed to the engine only while they
// are active, the metric collections of the monitors that run, AI clients' metric monitorings, and the
// Conditional Monitoring window. One per window; only the main or a standalone window loads the stores
// of the data folder.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "alerts/activation/MonitorStore.h"
#include "alerts/activationservice/ActivationService.h"
#include "alerts/activationservice/TargetRelations.h"
#include "alerts/aimonitoring/AiMetricMonitorings.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/IAiMetricMonitoring.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/conditionalmonitoring/IAlertEditorTargets.h"
#include "app/conditionalmonitoring/IConditionalMonitoringHost.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/incidents/IIncidentActivations.h"
#include "app/managealerts/IManagedActivations.h"
#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv {
class TimeZoneRules;
}

namespace qv::app {

struct FrameServices;

class CommandTable;
class IAlertRecords;
class IJobViews;
class IMetricSets;
class IStatusSink;
class ITaskExecutors;

class ConditionalMonitoringComponent : public IFrameComponent,
                                       public IAlertActivations,
                                       public IAlertEditorTargets,
                                       public IManagedActivations,
                                       public IAiMetricMonitoring,
                                       public IIncidentActivations {
 public:
  ConditionalMonitoringComponent(const FrameServices& services, WindowRole role,
                                 IConditionalMonitoringHost& host);
  ConditionalMonitoringComponent(const ConditionalMonitoringComponent&) = delete;
  ConditionalMonitoringComponent& operator=(const ConditionalMonitoringComponent&) = delete;
  ~ConditionalMonitoringComponent();
  void offerPeers(PeerDirectory& peers) override;
  void addMonitoringTargets(AlertEditorContext& context) override;

  // The peers the window makes after it: the alerts it activates, the Jobs view its AI monitorings show
  // in and the Metric Sets its monitors collect.
  struct Peers {
    IAlertRecords& alerts;
    IJobViews& jobViews;
    IMetricSets& metricSets;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The window's role once it is decided, or changed (a linked window that became the main one).
  void setWindowRole(WindowRole role) override { role_ = role; }
  // Tools > Conditional Monitoring (cmd::kConditionalMonitoring).
  void registerCommands(CommandTable& table) override;

  // The monitor store and the activation service, made once when the alert services start.
  void loadMonitoring() override;
  // What a fired alert activates (its onFire list), with the incident it started or joined, if any.
  std::vector<ActivationLease> applyAlertOnFire(const AlertDefinition& definition,
                                                const std::u16string& incidentId) override;
  // The store's alerts as they run now: one that runs only while activated is off between activations.
  std::vector<AlertDefinition> runningAlertDefinitions() override;
  bool alertActiveNow(const AlertDefinition& definition) override;
  std::optional<ActivationStatus> alertActivation(std::u16string_view alertId, std::int64_t now) override;
  // At exit, after the background executor is gone: the collections end, pending writes are made here.
  void servicesReleased() override;
  // Tools > Conditional Monitoring...: the window over `selectId`, or a message where it cannot run.
  void manageConditionalMonitoring(QWidget* parent, std::u16string_view selectId) override;
  std::u16string alertActivationText(std::u16string_view alertId) override;
  TargetRelations targetRelations(ActivationTarget kind, std::u16string_view id) override;
  ActivationService* activationService() override { return activationService_.get(); }
  MonitorStore* monitorStore() override { return monitorStore_.get(); }
  bool hasActivationService() const override { return activationService_ != nullptr; }
  bool hasMonitorStore() const override { return monitorStore_ != nullptr; }
  // The user ended what was started for the alert: how many activations ended.
  std::size_t stopAlertActivation(const std::u16string& alertId) override;

  // AI clients' metric monitorings.
  AiMonitoringOutcome startAiMetricMonitoring(const MetricMonitoringRequest& request) override;
  AiMonitoringOutcome stopAiMetricMonitoring(const std::u16string& id, const std::u16string& reason) override;
  const AiMetricMonitorings& aiMonitorings() const override { return aiMonitorings_; }

 private:
  // Hands the current alerts and monitors to the activation service and sets the monitoring tick.
  void syncActivationTargets();
  // The monitoring tick: leases that end and schedule windows that open or close.
  void monitorTick();
  void rescheduleMonitorTick();
  // The running alerts rebuilt (reevaluateAlerts): alerts dormant now go to the engine as disabled.
  void reevaluateActivations();
  // After the user changed monitors or leases.
  void refreshMonitoring();
  bool isActivationActive(ActivationTarget kind, std::u16string_view id, std::int64_t now);
  // Queues the pending activation writes on the background executor.
  void flushActivationSoon();
  std::u16string activationText(ActivationTarget kind, std::u16string_view id);
  std::u16string sessionActivationsText() const;
  const TimeZoneRules* timeZoneRules() const { return timeZoneRules_.get(); }
  // Ends the monitorings whose lease no longer runs, with their jobs.
  void expireAiMonitorings();
  bool isAiMonitoring(std::u16string_view id) const;
  // Who started the monitoring, when, what, how often and until when; empty for any other monitor.
  std::u16string aiMonitoringText(std::u16string_view id) const;
  // The metric service collects the Metric Sets of exactly the monitors that run now.
  void applyMonitorCollections();
  void stopMonitorCollections();
  // The number of metrics of a Metric Set monitor's set, or of an AI monitoring; 0 for a file monitor.
  std::size_t monitorMetricCount(const MonitorDefinition& monitor);
  // The alerts of the definition store; none without one.
  std::vector<AlertDefinition> storedAlerts() const;
  // True while the alert engine runs over a definition store.
  bool alertsRunning() const;

  const WindowStartRequest& start_;
  WindowRole role_;
  IConditionalMonitoringHost& host_;
  LaterPeers<Peers> peers_;
  IStatusSink& status_;
  ITaskExecutors& executors_;
  // Shared with the background task that writes the service's files.
  std::shared_ptr<ActivationService> activationService_;
  std::unique_ptr<MonitorStore> monitorStore_;
  AiMetricMonitorings aiMonitorings_;
  std::map<std::u16string, std::uint64_t> monitorCollections_;  // monitor id, metric consumer
  std::shared_ptr<const TimeZoneRules> timeZoneRules_;
  // The time the schedules are read at: the start request's clock, else the system's.
  std::function<std::int64_t()> now_;
  FeatureTimer monitorTimer_{FeatureTimer::Kind::OneShot, [this] { monitorTick(); }};
};

}  // namespace qv::app

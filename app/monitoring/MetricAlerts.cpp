// Alerts on performance counters in the window: the evaluator has the alerts' counters collected, and
// every metric update decides their conditions; the hits become alert events like matches in a log.

#include "alerts/engine/AlertEvent.h"
#include "alerts/metrics/AlertEvaluator.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/metrics/IMetricSets.h"
#include "app/monitoring/IMonitoredAlerts.h"
#include "app/monitoring/IMonitoringHost.h"
#include "app/monitoring/MonitoringComponent.h"
#include "core/time/TimeValue.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/MetricSetStore.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void MonitoringComponent::startMetricAlerts() {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  // The evidence of an alert names its Metric Set by id; the set's metrics are read when it fires.
  if (!alertEvaluator_)
    alertEvaluator_ = std::make_shared<AlertEvaluator>(
        workspace->metricService(),
        // The window owns this component and so the evaluator, so it outlives every lookup.
        [this](std::u16string_view id) -> std::optional<std::vector<MetricDefinition>> {
          MetricSetStore& sets = peers_->metricSets.metricSets();
          sets.load();
          std::optional<MetricSet> set = sets.find(id);
          if (!set) return std::nullopt;
          return std::move(set->metrics);
        });
  alertEvaluator_->setDefinitions(alerts_.alertDefinitions());
}

void MonitoringComponent::evaluateMetricAlerts() {
  if (!alertEvaluator_ || !alerts_.alertsRunning() || !host_.workspace() || host_.exiting()) return;
  std::vector<AlertEvent> events;
  for (auto& [number, hit] : alertEvaluator_->evaluate(host_.workspace()->metricService().now())) {
    std::vector<AlertEvent> fired = alerts_.onMetricHit(number, std::move(hit), preciseNow());
    events.insert(events.end(), fired.begin(), fired.end());
  }
  alerts_.onAlertsFired(std::move(events));
}

void MonitoringComponent::stopMetricAlerts() {
  // Its consumers are unregistered from the metric service, which goes with the workspace.
  alertEvaluator_.reset();
}

}  // namespace qv::app

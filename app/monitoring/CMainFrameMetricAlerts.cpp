// Alerts on performance counters in the window: the evaluator has the alerts' counters collected, and
// every metric update decides their conditions; the hits become alert events like matches in a log.

#include "alerts/metrics/AlertEvaluator.h"
#include "app/alerts/AlertsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/metricsframe/MetricsComponent.h"
#include "core/time/TimeValue.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/MetricSetStore.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::startMetricAlerts() {
  if (!workspace_) return;
  // The evidence of an alert names its Metric Set by id; the set's metrics are read when it fires.
  if (!alertEvaluator_)
    alertEvaluator_ = std::make_shared<AlertEvaluator>(
        workspace_->metricService(),
        // The frame owns the evaluator, so it outlives every lookup.
        [this](std::u16string_view id) -> std::optional<std::vector<MetricDefinition>> {
          MetricSetStore& sets = metrics_->metricSets();
          sets.load();
          std::optional<MetricSet> set = sets.find(id);
          if (!set) return std::nullopt;
          return std::move(set->metrics);
        });
  alertEvaluator_->setDefinitions(alerts().alertDefinitions());
}

void CMainFrame::evaluateMetricAlerts() {
  if (!alertEvaluator_ || !alerts().alertEngine() || !workspace_ || exiting_) return;
  std::vector<AlertEvent> events;
  const bool looking = alerts().isUserLooking();
  for (auto& [number, hit] : alertEvaluator_->evaluate(workspace_->metricService().now())) {
    std::vector<AlertEvent> fired =
        alerts().alertEngine()->onMetricHit(number, std::move(hit), preciseNow(), looking);
    events.insert(events.end(), fired.begin(), fired.end());
  }
  alerts().onAlertsFired(std::move(events));
}

void CMainFrame::stopMetricAlerts() {
  // Its consumers are unregistered from the metric service, which goes with the workspace.
  alertEvaluator_.reset();
}

}  // namespace qv::app

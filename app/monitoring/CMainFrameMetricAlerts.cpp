// Alerts on performance counters in the window: the evaluator has the alerts' counters collected, and
// every metric update decides their conditions; the hits become alert events like matches in a log.

#include "alerts/metrics/AlertEvaluator.h"
#include "app/frame/CMainFrame.h"
#include "core/time/TimeValue.h"
#include "metrics/service/MetricService.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::startMetricAlerts() {
  if (!workspace_) return;
  // No Metric Set store exists in this window: a set named by an alert's evidence is missing.
  if (!alertEvaluator_)
    alertEvaluator_ = std::make_shared<AlertEvaluator>(workspace_->metricService(), nullptr);
  alertEvaluator_->setDefinitions(alertDefinitions_);
}

void CMainFrame::evaluateMetricAlerts() {
  if (!alertEvaluator_ || !alertEngine_ || !workspace_ || exiting_) return;
  std::vector<AlertEvent> events;
  const bool looking = isUserLooking();
  for (auto& [number, hit] : alertEvaluator_->evaluate(workspace_->metricService().now())) {
    std::vector<AlertEvent> fired = alertEngine_->onMetricHit(number, std::move(hit), preciseNow(), looking);
    events.insert(events.end(), fired.begin(), fired.end());
  }
  onAlertsFired(std::move(events));
}

void CMainFrame::stopMetricAlerts() {
  // Its consumers are unregistered from the metric service, which goes with the workspace.
  alertEvaluator_.reset();
}

}  // namespace qv::app

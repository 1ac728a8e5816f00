/*
 * Copies the conditional monitoring state into one mcp::ActivationView: the service's targets with
 * their status, the stored monitors, the active AI monitorings, the leases and the session
 * history. The targets are all judged with the same now from the caller, so their statuses
 * describe one moment. Without a monitor store the view's monitor list stays as it was
 * constructed.
 */
#include "app/mcpcalls/McpActivationView.h"

#include "alerts/activation/MonitorStore.h"
#include "alerts/activationservice/ActivationService.h"
#include "alerts/aimonitoring/AiMetricMonitorings.h"

namespace qv::app {

mcp::ActivationView activationViewOf(ActivationService& service, const MonitorStore* monitors,
                                     const AiMetricMonitorings& aiMonitorings, std::int64_t now) {
  mcp::ActivationView view;
  for (const ActivationService::Target& target : service.targets()) {
    const ActivationStatus status = service.status(target.kind, target.id, now);
    mcp::ActivationView::Target& out = view.targets.emplace_back();
    out.kind = target.kind;
    out.id = target.id;
    out.name = target.name;
    out.base = target.activation.base;
    out.schedule = target.activation.schedule;
    out.heavyApproved = target.activation.heavyApproved;
    out.resource = target.resource;
    out.enabled = target.enabled;
    out.activeNow = status.active;
    out.blocked = status.blockedReason;
    out.reasons = status.reasons;
    out.nextStart = status.nextWindowStart;
    out.nextChange = status.nextChange;
    out.timeZoneUnknown = status.zoneUnknown;
  }
  if (monitors) view.monitors = monitors->monitors();
  for (const MetricMonitoringInfo& monitoring : aiMonitorings.entries()) {
    // A monitoring in another state is left out, so the temporary monitors list just those active
    // at the time of the copy.
    if (monitoring.state != AiMonitoringState::active) continue;
    view.temporaryMonitors.push_back({monitoring.monitor.id, monitoring.monitor.name,
                                      monitoring.monitor.metricSet, monitoring.monitor.intervalMs});
  }
  view.leases = service.leases();
  view.history = service.sessionHistory();
  return view;
}

}  // namespace qv::app

// Metric monitorings of AI clients: a temporary monitor held by a client's lease, its job in the Jobs
// list, its metrics collected only while the lease holds, and its end when the lease runs out or is
// stopped. Also the AI-made alerts that read Investigation Roots the user no longer approves.

#include <algorithm>
#include <utility>

#include "alerts/activation/MonitorsFile.h"
#include "alerts/activation/PrefixedId.h"
#include "app/frame/CMainFrame.h"
#include "app/metricspicker/MetricSetBinding.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/problems/ProblemList.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/MetricSetStore.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Limits how much of a client's own id is repeated in the refusal, so an overlong id cannot swell
// the answer.
constexpr std::size_t kMaxSetIdShown = 120;
constexpr std::size_t kMaxCollectedMetrics = 64;

std::u16string localSecond(std::int64_t ticks) {
  return formatLocalTime(ticks, true, false);
}

// The category is a fixed word, the message is a sentence for the reader, and the details, where
// given, are JSON text that names the exceeded bound and, for counted bounds, its limit.
AiMonitoringRefusal refusal(std::u16string category, std::u16string message, std::u16string details = {}) {
  return AiMonitoringRefusal{std::move(category), std::move(message), std::move(details)};
}

}  // namespace

// Runs in three stages: check the request, hold the monitoring under a lease, then show it as a
// job. Every refusal before the entry is added leaves no state behind; a refused lease is the one
// case that has to be undone.
AiMonitoringOutcome CMainFrame::startAiMetricMonitoring(const AiMonitoringRequest& request) {
  if (!activationService_ || !workspace_ || exiting_)
    return refusal(u"unavailable",
                   u"Metric monitoring runs in the main Varnek window - it cannot start now.");
  MetricSetStore& sets = metricSets();
  // Loaded before the lookup, so find works on the sets as they are at this request.
  sets.load();
  const std::optional<MetricSet> set = sets.find(request.setId);
  if (!set)
    return refusal(u"not_found", format(u"There is no Metric Set \"{}\" (varnek_list_metric_sets).",
                                        std::u16string_view(request.setId).substr(0, kMaxSetIdShown)));
  MetricSetBinding binding;
  // An explicit choice name wins over the target; with neither, the instance is empty.
  binding.instance = request.choiceName.empty() ? request.target : request.choiceName;
  // A pid of 0 means that none was given. Any other value pins the binding to that one process.
  if (request.pid != 0) {
    binding.policy = MetricPolicy::PinPid;
    binding.pid = request.pid;
  }
  std::u16string why;
  const Result<std::vector<MetricDefinition>> metrics = checkProcessChoice(*set, binding, &why);
  // An empty metric list is refused like a failed check. In that case there may be no reason text,
  // so one is supplied.
  if (!metrics || metrics->empty())
    return refusal(u"invalid_arguments", u"The Metric Set cannot be applied: " +
                                             (why.empty() ? std::u16string(u"it has no metrics") : why));
  // Counts the metrics after the binding was applied, since that list is what would be collected.
  // The doubled braces in the format string produce single ones in the JSON.
  if (metrics->size() > AiMetricMonitorings::kMaxMetrics)
    return refusal(
        u"resource_budget_denied",
        format(u"The set has {} metrics - an AI client's monitoring collects at most {}; only the user "
               u"starts a larger one.",
               metrics->size(), AiMetricMonitorings::kMaxMetrics),
        format(u"{{\"bound\":\"metricsPerMonitoring\",\"limit\":{}}}", AiMetricMonitorings::kMaxMetrics));
  const std::int64_t now = preciseNow();
  // Compared with >= because the new monitoring is not counted yet: when the count equals the
  // limit, one more would exceed it.
  if (activationService_->activeClientLeaseCount(now) >= AiMetricMonitorings::kMaxActive)
    return refusal(
        u"resource_budget_denied",
        format(u"{} AI monitorings run now - at most {} at once; stop one (varnek_stop_metric_monitoring) "
               u"or wait for one to end.",
               AiMetricMonitorings::kMaxActive, AiMetricMonitorings::kMaxActive),
        format(u"{{\"bound\":\"concurrentAiMonitorings\",\"limit\":{}}}", AiMetricMonitorings::kMaxActive));
  // Both ends are allowed: 1 ms and exactly kMaxDurationMs pass, while 0 and negative values are
  // refused.
  if (request.durationMs < 1 || request.durationMs > AiMetricMonitorings::kMaxDurationMs)
    return refusal(u"invalid_arguments", u"A monitoring lasts from 1 ms to 60 minutes.");

  AiMetricMonitoring entry;
  const std::u16string label = set->binding == 0 ? set->name : processInstanceLabel(*set, binding);
  entry.monitor.id = newPrefixedId(u'm');
  entry.monitor.name = u"AI: " + label;
  entry.monitor.kind = MonitorKind::metricSet;
  entry.monitor.metricSet = set->id;
  entry.monitor.intervalMs = request.intervalMs;
  // With this base the monitor is not active by itself; it needs the lease requested below.
  entry.monitor.activation.base = ActivationBase::whenActivated;
  entry.metrics = *metrics;
  entry.setName = set->name;
  entry.target = request.target.empty() ? std::u16string(u"this computer") : request.target;
  entry.transport = request.transport;
  // Computed only after the kind, the interval and the metrics are set, because the class is
  // derived from the monitor and its metric count.
  entry.resourceClass = monitorResourceClass(entry.monitor, entry.metrics.size());
  if (entry.resourceClass == ResourceClass::heavy)
    return refusal(u"resource_budget_denied",
                   u"This monitoring would be a Heavy collection - only the user starts one.",
                   u"{\"bound\":\"heavyCollection\",\"resourceClass\":\"heavy\"}");
  // The entry has to be in the list before the sync, which makes it a target, and the target has
  // to exist before the service is asked for a lease on its id.
  aiMonitorings_.add(entry);
  syncActivationTargets();
  std::u16string message;
  const Result<ActivationLease> lease = activationService_->startMonitorForClient(
      entry.monitor.id, request.durationMs, aiClientLabel(request.transport), now, &message);
  // Undoes both steps: the entry leaves the list, and the second sync takes its target away from
  // the service.
  if (!lease) {
    aiMonitorings_.remove(entry.monitor.id);
    syncActivationTargets();
    return refusal(u"unavailable", u"Varnek cannot start the monitoring: " + message);
  }
  // From here on the entry in the list is the one that counts. Lease, times and job id are written
  // there, since changes to the local entry would not reach the list.
  AiMetricMonitoring& held = *aiMonitorings_.find(entry.monitor.id);
  held.leaseId = lease->id;
  held.startedAt = lease->activated;
  held.expiresAt = lease->expires;

  const std::u16string_view name = aiMonitoringLabel(held);
  // Whole seconds for the texts only: 2'500 ms is shown as 2, while the collection uses the exact
  // interval.
  const std::uint32_t seconds = held.monitor.intervalMs / 1'000;
  JobSpec job;
  job.title = u"Metric monitoring";
  job.description = request.description;
  job.generatedDescription =
      format(u"{} every {} s until {} - started by an AI client", name, seconds, localSecond(held.expiresAt));
  job.origin.kind = JobRequester::AiClient;
  job.origin.via = request.transport == u"http" ? u"mcp-http" : u"mcp-stdio";
  job.origin.request = u"varnek_start_metric_monitoring";
  job.scope.summary = format(u"{} - {} metric{} every {} s", name, held.metrics.size(),
                             held.metrics.size() == 1 ? u"" : u"s", seconds);
  // Captures the id and not the entry, which may have left the list when the user cancels; the
  // stop looks it up again.
  job.cancel = [this, id = held.monitor.id] { stopAiMetricMonitoring(id, u"stopped by the user (Jobs)"); };
  // The job id is kept in the entry so that expireAiMonitorings can finish this job when the lease
  // ends.
  held.jobId = jobList_.add(std::move(job), now);
  jobList_.setProgress(held.jobId, -1, format(u"every {} s until {}", seconds, localSecond(held.expiresAt)));
  refreshJobViews();
  // Needed although the sync above already ran it: at that time there was no lease, so the monitor
  // was not active and no metrics were registered. Now the collection can begin.
  applyMonitorCollections();
  rescheduleMonitorTick();
  flushActivationSoon();
  const std::u16string started =
      format(u"An AI client started metric monitoring: {} every {} s until {} (job {}).", name, seconds,
             localSecond(held.expiresAt), held.jobId);
  appLog(LogCategory::Application, started);
  setStatus(started + u" Jobs and Tools > Conditional Monitoring show it; Cancel stops it.", false);
  return held;
}

// Revokes the lease and leaves the rest to refreshMonitoring, which ends the job and the
// collection. A monitoring that has already ended is returned as it is, so a repeated stop does no
// harm.
AiMonitoringOutcome CMainFrame::stopAiMetricMonitoring(const std::u16string& id,
                                                       const std::u16string& reason) {
  const AiMetricMonitoring* entry = aiMonitorings_.find(id);
  if (entry == nullptr)
    return refusal(u"not_found",
                   u"No AI client's metric monitoring of this Varnek run has this id (the answer of "
                   u"varnek_start_metric_monitoring names it; a user's monitor is stopped in Varnek).");
  if (entry->state == AiMonitoringState::active && activationService_) {
    activationService_->revokeLease(entry->leaseId, preciseNow(), reason);
    refreshMonitoring();
  }
  // Looked up again because the refresh may have changed or removed the entry, so the earlier
  // pointer must not be used any more.
  if (const AiMetricMonitoring* after = aiMonitorings_.find(id)) return *after;
  return refusal(u"not_found", u"The monitoring ended and is no longer kept.");
}

// Compares the entries with the service's leases and closes the ones that have ended. It works on
// the returned copies, so the list itself may change meanwhile.
void CMainFrame::expireAiMonitorings() {
  if (!activationService_) return;
  const std::int64_t now = preciseNow();
  const std::vector<AiMetricMonitoring> ended = aiMonitorings_.expire(activationService_->leases(), now);
  for (const AiMetricMonitoring& entry : ended) {
    // Reaching the end time counts as Completed. Any other end counts as Cancelled and is reported
    // with the text in endedBy.
    const bool expired = entry.state == AiMonitoringState::expired;
    if (entry.jobId != 0)
      jobList_.finish(entry.jobId, expired ? JobStatus::Completed : JobStatus::Cancelled,
                      expired ? format(u"collected every {} s until its end ({})",
                                       entry.monitor.intervalMs / 1'000, localSecond(entry.expiresAt))
                              : entry.endedBy,
                      now);
    appLog(LogCategory::Application,
           format(u"Metric monitoring \"{}\" (an AI client's) {}.", aiMonitoringLabel(entry),
                  expired ? std::u16string(u"ended at its time") : entry.endedBy));
  }
  // Without an ended entry the views and targets are still right, so the rebuild is skipped.
  if (ended.empty()) return;
  refreshJobViews();
  // Drops the ended monitors from the targets and, through applyMonitorCollections, unregisters
  // their metric consumers.
  syncActivationTargets();
}

bool CMainFrame::isAiMonitoring(std::u16string_view id) const {
  return aiMonitorings_.find(id) != nullptr;
}

std::u16string CMainFrame::aiMonitoringText(std::u16string_view id) const {
  const AiMetricMonitoring* entry = aiMonitorings_.find(id);
  // The qv:: prefix is needed: inside the class, the plain name would find this method and not the
  // free function.
  return entry != nullptr ? qv::aiMonitoringText(*entry, localSecond) : std::u16string();
}

// Brings the registered metric consumers in line with the active monitors: first it releases what
// is no longer wanted, then it registers what is missing. monitorCollections_ maps a monitor id to
// its consumer, so a repeated call does not register a monitor twice.
void CMainFrame::applyMonitorCollections() {
  if (!workspace_) return;
  MetricService& service = workspace_->metricService();
  const std::int64_t now = preciseNow();
  const auto activeNow = [&](const std::u16string& id) {
    return activationService_ && activationService_->isActive(ActivationTarget::monitor, id, now);
  };
  // A collection stays only if its monitor still exists, stored or as an active AI entry, and is
  // active now. A deleted monitor and an expired lease therefore both end it.
  const auto stillWanted = [&](const std::u16string& id) {
    const bool stored =
        monitorStore_ && std::any_of(monitorStore_->monitors().begin(), monitorStore_->monitors().end(),
                                     [&id](const MonitorDefinition& monitor) { return monitor.id == id; });
    const AiMetricMonitoring* ai = aiMonitorings_.find(id);
    return (stored || (ai != nullptr && ai->state == AiMonitoringState::active)) && activeNow(id);
  };
  // The loop header does not advance: erase already returns the next iterator, and a second step
  // would skip an entry.
  for (auto it = monitorCollections_.begin(); it != monitorCollections_.end();) {
    if (stillWanted(it->first)) {
      ++it;
      continue;
    }
    service.unregisterConsumer(it->second);
    it = monitorCollections_.erase(it);
  }
  const auto collect = [&](const std::u16string& id, std::u16string label,
                           std::vector<MetricDefinition> metrics, std::uint32_t intervalMs) {
    if (metrics.empty() || monitorCollections_.count(id) != 0 || !activeNow(id)) return;
    // The metrics beyond the limit are cut from the end: of 70, the first 64 are collected.
    if (metrics.size() > kMaxCollectedMetrics) metrics.resize(kMaxCollectedMetrics);
    // A refused registration (an interval the service does not offer) is tried again at the next pass.
    if (const Result<std::uint64_t> consumer = service.addConsumer(std::move(label), metrics, intervalMs))
      monitorCollections_[id] = *consumer;
  };
  bool setsRead = false;
  if (monitorStore_)
    for (const MonitorDefinition& monitor : monitorStore_->monitors()) {
      // Tested here as well as in collect, so that sets are not loaded for a monitor that already
      // collects or is not active.
      if (monitor.kind != MonitorKind::metricSet || monitorCollections_.count(monitor.id) != 0 ||
          !activeNow(monitor.id))
        continue;
      // The user's sets as the file has them now, read once per pass and only when a monitor needs one.
      if (!std::exchange(setsRead, true)) metricSets().load();
      const std::optional<MetricSet> set = metricSets().find(monitor.metricSet);
      // If the set no longer exists, nothing is registered; the next pass looks for it again.
      if (set) collect(monitor.id, u"monitor: " + monitor.name, set->metrics, monitor.intervalMs);
    }
  // These entries carry the metrics fixed at their start, so a later edit of the set does not
  // change a running AI monitoring.
  for (const AiMetricMonitoring& entry : aiMonitorings_.entries())
    if (entry.state == AiMonitoringState::active)
      collect(entry.monitor.id, u"AI client: " + std::u16string(aiMonitoringLabel(entry)), entry.metrics,
              entry.monitor.intervalMs);
}

// Gives each consumer back to the service. The map is emptied even without a workspace, so no
// stale consumer ids remain.
void CMainFrame::stopMonitorCollections() {
  if (workspace_)
    for (const auto& [id, consumer] : monitorCollections_)
      workspace_->metricService().unregisterConsumer(consumer);
  monitorCollections_.clear();
}

// Works in two passes: first all affected alerts are switched off, then the engine is refreshed
// once and each alert is reported. Several disabled alerts thus cost a single rebuild.
void CMainFrame::disableUnapprovedAiAlerts() {
  if (!alertStore_ || start_->global.safeMode) return;
  // A root counts as approved only through an enabled rule with its id that does not deny; a rule
  // that was removed has the same effect as a disabled one.
  const auto approved = [this](const std::u16string& root) {
    return std::any_of(
        settings_.mcp.accessRules.begin(), settings_.mcp.accessRules.end(),
        [&root](const StoredAiAccessRule& rule) { return rule.id == root && rule.enabled && !rule.deny; });
  };
  std::vector<AlertDefinition> disabled;
  for (const AlertDefinition& alert : alertStore_->definitions()) {
    // One unapproved root is enough: an alert that reads A and B is disabled when only A is
    // approved. Alerts by other authors, alerts without roots and alerts already off are left
    // alone.
    if (!alert.enabled || alert.provenance.author != u"ai" || alert.provenance.roots.empty() ||
        std::all_of(alert.provenance.roots.begin(), alert.provenance.roots.end(), approved))
      continue;
    std::u16string message;
    // Only alerts that were really switched off are collected, so a failed change is logged but
    // not reported as disabled.
    if (alertStore_->setEnabled(alert.id, false, &message))
      disabled.push_back(alert);
    else
      AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn,
                             format(u"The alert \"{}\" could not be disabled: {}", alert.name, message), {});
  }
  if (disabled.empty()) return;
  reevaluateAlerts();
  const std::int64_t now = preciseNow();
  for (const AlertDefinition& alert : disabled) {
    const std::u16string text = format(
        u"Alert \"{}\" (made by an AI client) was disabled: an Investigation Root it "
        u"reads is no longer approved. Edit it in Manage Alerts to keep it.",
        alert.name);
    AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn, text, {});
    Problem problem;
    // The key carries the alert's number, for example "alertscope|7", and so ties the problem to
    // that alert and not to its name, which can be edited.
    problem.key = format(u"alertscope|{}", alert.number);
    problem.source = static_cast<std::uint8_t>(ProblemSource::Alerts);
    problem.description = text;
    problem.target.kind = ProblemTargetKind::ManageAlerts;  // where the alert is edited to keep it
    problems_.add(std::move(problem), now);
  }
  problemsChanged();
  // A single alert is named in the status line, several are only counted; the problem list names
  // each of them.
  setStatus(disabled.size() == 1
                ? format(u"Alert \"{}\" was disabled: its Investigation Root is no longer approved.",
                         disabled.front().name)
                : format(u"{} alerts made by AI clients were disabled: their Investigation Roots are no "
                         u"longer approved.",
                         disabled.size()),
            true);
}

}  // namespace qv::app

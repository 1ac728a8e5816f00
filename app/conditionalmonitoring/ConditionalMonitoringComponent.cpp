// Conditional monitoring in the window: the monitor store and the activation service, the monitoring
// tick that follows lease expiries and schedule windows, the alerts handed to the engine only while
// they are active, the Conditional Monitoring window's callbacks, and AI clients' metric monitorings: a
// temporary monitor held by a client's lease, its job in the Jobs list, its metrics collected only while
// the lease holds, and its end when the lease runs out or is stopped.

#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alertsview/IAlertRecords.h"
#include "app/framehost/components/FrameServices.h"

#include <QTimer>

#include <algorithm>
#include <utility>

#include "alerts/activation/MonitorsFile.h"
#include "alerts/activation/PrefixedId.h"
#include "alerts/activation/ScheduleText.h"
#include "app/alerteditor/AlertEditorContext.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/CMonitorsDlg.h"
#include "app/conditionalmonitoring/MonitorTick.h"
#include "app/conditionalmonitoring/TriggeredByLines.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/jobsview/IJobViews.h"
#include "app/metrics/CollectableMetricSets.h"
#include "app/metrics/IMetricSets.h"
#include "app/metricspicker/MetricSetBinding.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "jobs/joblist/JobList.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/MetricSetStore.h"
#include "os/timezones/WindowsTimeZoneRules.h"
#include "search/launch/RequestDefinition.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

namespace {

// Limits how much of an unknown set id from a client is repeated in the refusal.
constexpr std::size_t kMaxSetIdShown = 120;
// The most metrics applyMonitorCollections() registers for one monitor; a larger set is cut to its
// first 64.
constexpr std::size_t kMaxCollectedMetrics = 64;

std::u16string localText(std::int64_t ticks) {
  return formatLocalTime(ticks, true, false);
}

AiMonitoringRefusal monitoringRefusal(std::u16string category, std::u16string message,
                                      std::u16string details = {}) {
  return AiMonitoringRefusal{std::move(category), std::move(message), std::move(details)};
}

}  // namespace

// A scheduleClock in the start options becomes the source of now_; without one, now_ reads
// preciseNow.
ConditionalMonitoringComponent::ConditionalMonitoringComponent(const FrameServices& services, WindowRole role,
                                                               IConditionalMonitoringHost& host)
    : start_(services.start),
      role_(role),
      host_(host),
      status_(services.status),
      executors_(services.executors),
      now_(services.start.scheduleClock ? services.start.scheduleClock
                                        : std::function<std::int64_t()>(preciseNow)) {}

ConditionalMonitoringComponent::~ConditionalMonitoringComponent() = default;

void ConditionalMonitoringComponent::registerCommands(CommandTable& table) {
  // Grayed where it cannot run; sent from elsewhere, the command still says why.
  table.add(
      cmd::kConditionalMonitoring, [this](std::uint16_t) { manageConditionalMonitoring(nullptr, {}); },
      [this](std::uint16_t) {
        return CommandItemState{role_ == WindowRole::Main && !start_.global.safeMode, false};
      },
      [](std::uint16_t) { return true; });
}

// Creates the store and the activation service once. A repeated call, a linked window, safe mode
// or a missing workspace returns early, and the other methods take a null activationService_ to
// mean that conditional monitoring does not run here.
void ConditionalMonitoringComponent::loadMonitoring() {
  if (activationService_ || role_ == WindowRole::Linked || start_.global.safeMode || !host_.workspace())
    return;
  const std::u16string& data = start_.paths.dataFolder;
  monitorStore_ = std::make_unique<MonitorStore>(data);
  monitorStore_->load();
  // The store object stays in use after a failed load; manageConditionalMonitoring() shows the
  // same error in the window's header.
  if (!monitorStore_->loadError().empty())
    AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn,
                           u"The conditional monitors cannot be read: " + monitorStore_->loadError() +
                               u" - the file is kept unchanged",
                           data + u"/monitors.json");
  // Forensic Mode keeps leases for the session only.
  const bool writes = !forensicSession().active || forensicSession().mode == PersistenceMode::Normal;
  // Shared with the activation service, and kept here as well because the monitor window receives
  // a plain pointer to it.
  timeZoneRules_ = std::make_shared<os::WindowsTimeZoneRules>();
  activationService_ = std::make_shared<ActivationService>(data, writes, timeZoneRules_);
  // A failed load that carries no text is not logged.
  if (auto loaded = activationService_->load(now_()); !loaded && !loaded.problem().empty())
    AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn, u"Activations: " + loaded.problem(),
                           data + u"/activations.json");
  reevaluateActivations();
}

// Builds the complete list of what can be activated: stored alerts, stored monitors and the AI
// monitorings still in the active state. It is built whole on each call, so anything removed or
// ended since the last call is missing from the new list.
void ConditionalMonitoringComponent::syncActivationTargets() {
  if (!activationService_) return;
  std::vector<ActivationService::Target> targets;
  // An alert whose condition uses a metric source counts as moderate and any other as light; no
  // alert is passed as heavy.
  for (const AlertDefinition& alert : storedAlerts())
    targets.push_back({ActivationTarget::alert, alert.id, alert.name, alert.activation,
                       usesMetricSource(alert.condition) ? ResourceClass::moderate : ResourceClass::light,
                       alert.enabled});
  // The sets are not loaded when the stored monitors only watch files, since those count 0
  // metrics.
  if (monitorStore_ &&
      std::any_of(monitorStore_->monitors().begin(), monitorStore_->monitors().end(),
                  [](const MonitorDefinition& monitor) { return monitor.kind == MonitorKind::metricSet; }))
    peers_->metricSets.metricSets().load();  // a set's size decides its monitor's resource class
  if (monitorStore_)
    for (const MonitorDefinition& monitor : monitorStore_->monitors())
      targets.push_back({ActivationTarget::monitor, monitor.id, monitor.name, monitor.activation,
                         monitorResourceClass(monitor, monitorMetricCount(monitor)), monitor.enabled});
  // Entries that have ended may still be kept in aiMonitorings_; skipping them takes their target
  // away. The rest are passed as enabled, as only a user's monitor has that switch.
  for (const MetricMonitoringInfo& entry : aiMonitorings_.entries())
    if (entry.state == AiMonitoringState::active)
      targets.push_back({ActivationTarget::monitor, entry.monitor.id, entry.monitor.name,
                         entry.monitor.activation, monitorResourceClass(entry.monitor, entry.metrics.size()),
                         true});
  // The order matters: the collections and the time of the next tick are both worked out by asking
  // the service, which must know the new targets first.
  activationService_->setTargets(std::move(targets), now_());
  applyMonitorCollections();
  rescheduleMonitorTick();
  flushActivationSoon();
}

// AI monitorings come first, because they carry the metrics fixed at their start, whatever has
// become of the set since. A file monitor or an unknown set counts 0. The sets are used as last
// loaded; nothing is loaded here.
std::size_t ConditionalMonitoringComponent::monitorMetricCount(const MonitorDefinition& monitor) {
  if (const MetricMonitoringInfo* entry = aiMonitorings_.find(monitor.id)) return entry->metrics.size();
  if (monitor.kind != MonitorKind::metricSet) return 0;
  const std::optional<MetricSet> set = peers_->metricSets.metricSets().find(monitor.metricSet);
  return set ? set->metrics.size() : 0;
}

// One pass of the periodic work. The timer is stopped at the start and started again at the end
// with a newly computed period, so each pass arranges the next one; without a service it stays
// stopped.
void ConditionalMonitoringComponent::monitorTick() {
  monitorTimer_.stop();
  if (!activationService_) return;
  // Alerts and collections are rebuilt only if the evaluation reports a change.
  if (activationService_->evaluate(now_())) {
    reevaluateActivations();
    applyMonitorCollections();
  }
  // Comes after evaluate(), so the AI entries are compared with the leases as this pass has left
  // them.
  expireAiMonitorings();
  rescheduleMonitorTick();
  flushActivationSoon();
}

void ConditionalMonitoringComponent::rescheduleMonitorTick() {
  if (!activationService_) return;
  // The next change and the period until it are measured from the same clock reading.
  const std::int64_t now = now_();
  monitorTimer_.start(monitorTickPeriodMs(now, activationService_->nextChange(now)));
}

// Hands out a copy, which runningAlertDefinitions() is free to change. Without a store there are
// simply no alerts.
std::vector<AlertDefinition> ConditionalMonitoringComponent::storedAlerts() const {
  const AlertDefinitionStore* store = peers_->alerts.alertStore();
  return store != nullptr ? store->definitions() : std::vector<AlertDefinition>{};
}

bool ConditionalMonitoringComponent::alertsRunning() const {
  return peers_->alerts.alertEngine() != nullptr && peers_->alerts.alertStore() != nullptr;
}

void ConditionalMonitoringComponent::reevaluateActivations() {
  peers_->alerts.reevaluateAlerts();
}

// Gives the alerts as they should run at this moment: an enabled alert that is neither of base
// always nor active now goes out with enabled cleared. Only the returned copy is changed, the
// stored alert keeps its own setting.
std::vector<AlertDefinition> ConditionalMonitoringComponent::runningAlertDefinitions() {
  // Comes before the activity test below, so that the service judges the alerts as they are stored
  // now.
  syncActivationTargets();
  std::vector<AlertDefinition> definitions = storedAlerts();
  // An alert that runs only while activated is off between its activations.
  const std::int64_t now = now_();
  // Base always is passed without asking the service, so such alerts run even where there is none.
  // The other bases are off in that case, because isActivationActive() then answers false.
  for (AlertDefinition& definition : definitions)
    if (definition.enabled && definition.activation.base != ActivationBase::always &&
        !isActivationActive(ActivationTarget::alert, definition.id, now))
      definition.enabled = false;
  return definitions;
}

// Lets a fired alert activate its targets and returns the leases this produced. The result is
// empty without a service or when the alert has no on-fire entries.
std::vector<ActivationLease> ConditionalMonitoringComponent::applyAlertOnFire(
    const AlertDefinition& definition, const std::u16string& incidentId) {
  if (!activationService_ || definition.onFire.empty()) return {};
  FiringAlert firing{definition.id, definition.name, definition.number, incidentId, definition.onFire};
  std::vector<ActivationLease> leases = activationService_->applyOnFire(firing, now_());
  if (leases.empty()) return leases;
  // The activated alerts run from now on, and the tick follows their leases. The rebuild waits for the
  // window's loop: it takes the scanners' pending matches, which may be what fired this alert.
  QTimer::singleShot(0, &host_.window(), [this] {
    // The window is the timer's context object, so Qt drops this call if the window is destroyed
    // first.
    reevaluateActivations();
    rescheduleMonitorTick();
  });
  flushActivationSoon();
  return leases;
}

// Brings everything up to date after a monitor or a lease has changed. runningAlertDefinitions()
// syncs the targets whenever it is read, so the direct sync is kept for the case without running
// alerts.
void ConditionalMonitoringComponent::refreshMonitoring() {
  if (alertsRunning())
    reevaluateActivations();
  else
    syncActivationTargets();
  // Needed after both branches: if the change ended a client's lease, the entry and its job are
  // closed here.
  expireAiMonitorings();
}

bool ConditionalMonitoringComponent::isActivationActive(ActivationTarget kind, std::u16string_view id,
                                                        std::int64_t now) {
  return activationService_ && activationService_->isActive(kind, id, now);
}

// Applies the rule of runningAlertDefinitions() to a single alert, so the two have to be changed
// together.
bool ConditionalMonitoringComponent::alertActiveNow(const AlertDefinition& definition) {
  if (!definition.enabled) return false;
  if (definition.activation.base == ActivationBase::always) return true;
  return isActivationActive(ActivationTarget::alert, definition.id, now_());
}

std::size_t ConditionalMonitoringComponent::stopAlertActivation(const std::u16string& alertId) {
  const std::size_t ended = activationService_->stopByUser(ActivationTarget::alert, alertId, preciseNow());
  refreshMonitoring();
  rescheduleMonitorTick();
  flushActivationSoon();
  return ended;
}

std::optional<ActivationStatus> ConditionalMonitoringComponent::alertActivation(std::u16string_view alertId,
                                                                                std::int64_t now) {
  // No value means that there is no service in this window, which differs from a status saying
  // that the alert is not active.
  if (!activationService_) return std::nullopt;
  return activationService_->status(ActivationTarget::alert, alertId, now);
}

// Moves the file write off the calling thread. It returns at once when nothing is pending, so
// callers can use it after any change without checking first.
void ConditionalMonitoringComponent::flushActivationSoon() {
  if (!activationService_ || !executors_.backgroundExecutor() || !activationService_->hasPendingWrites())
    return;
  // The posted task holds its own shared pointer, which keeps the service alive until the write is
  // done even if this component is destroyed first.
  executors_.backgroundExecutor()->post(
      [service = activationService_] {
        if (const Status written = service->flush(); !written)
          AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn,
                                 u"Activations could not be written: " + errorText(written.error()), {});
        return false;
      },
      "activations");
}

void ConditionalMonitoringComponent::servicesReleased() {
  // The timer goes first, so that no later tick registers consumers again after they have been
  // withdrawn.
  monitorTimer_.stop();
  stopMonitorCollections();
  // The background executor is gone: what is still pending is written here, once.
  if (activationService_) (void)activationService_->flush();
}

std::u16string ConditionalMonitoringComponent::activationText(ActivationTarget kind, std::u16string_view id) {
  if (!activationService_) return {};
  const ActivationStatus status = activationService_->status(kind, id, now_());
  // A block takes precedence over the usual state text, so the reader sees why the target does not
  // run.
  if (!status.blockedReason.empty()) return u"Dormant - " + status.blockedReason;
  return activationStateText(status, localText);
}

void ConditionalMonitoringComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IAlertActivations>(*this);
  peers.offer<IAlertEditorTargets>(*this);
  peers.offer<IManagedActivations>(*this);
  peers.offer<IAiMetricMonitoring>(*this);
  peers.offer<IIncidentActivations>(*this);
}

// Adds the stored monitors only. AI clients' monitorings are left out, so this gives the editor no
// temporary target to choose.
void ConditionalMonitoringComponent::addMonitoringTargets(AlertEditorContext& context) {
  if (monitorStore_)
    for (const MonitorDefinition& monitor : monitorStore_->monitors())
      context.targets.push_back({ActivationTarget::monitor, monitor.id, monitor.name});
  context.timeZones = timeZoneRules();
}

std::u16string ConditionalMonitoringComponent::alertActivationText(std::u16string_view alertId) {
  return activationText(ActivationTarget::alert, alertId);
}

// Works without a service too: the history then counts as empty and the text says that nothing has
// happened.
std::u16string ConditionalMonitoringComponent::sessionActivationsText() const {
  std::u16string text = u"This session's activations (oldest first). The full history is " +
                        start_.paths.dataFolder + u"/activation-history.jsonl.\r\n\r\n";
  const std::vector<ActivationEvent> events =
      activationService_ ? activationService_->sessionHistory() : std::vector<ActivationEvent>{};
  if (events.empty()) return text + u"Nothing has been activated or deactivated in this session.";
  // Each event takes one line, and the optional parts appear only if they are present: the alert
  // that caused it, the end time, where 0 means none, and the note.
  for (const ActivationEvent& event : events) {
    text += localText(event.time) + u"  " + event.event + u"  " +
            (event.target == ActivationTarget::monitor ? u"monitor" : u"alert") + u" \"" + event.targetName +
            u"\"";
    if (!event.origin.empty()) text += u" - by alert \"" + event.origin + u"\"";
    if (event.until != 0) text += u" until " + localText(event.until);
    if (!event.note.empty()) text += u" (" + event.note + u")";
    text += u"\r\n";
  }
  return text;
}

// Works on copies of the alerts and monitors. A missing store gives an empty list, and a missing
// service is passed on as a null pointer.
TargetRelations ConditionalMonitoringComponent::targetRelations(ActivationTarget kind,
                                                                std::u16string_view id) {
  const std::vector<AlertDefinition> alerts = storedAlerts();
  const std::vector<MonitorDefinition> monitors =
      monitorStore_ ? monitorStore_->monitors() : std::vector<MonitorDefinition>{};
  return computeTargetRelations(kind, id, alerts, monitors, activationService_.get(), now_());
}

void ConditionalMonitoringComponent::manageConditionalMonitoring(QWidget* parent,
                                                                 std::u16string_view selectId) {
  // loadMonitoring() creates both, so this branch covers the cases in which it returned early or
  // has not run.
  if (!activationService_ || !monitorStore_) {
    ui::MessageDlgOptions options;
    options.title = u"Conditional Monitoring";
    options.heading = u"Conditional monitoring runs in the main Varnek window.";
    options.text = start_.global.safeMode ? u"It is off in safe mode."
                                          : u"Open Conditional Monitoring from the main window.";
    options.buttons = {{ui::kIdOk, u"OK"}};
    options.defaultButton = ui::kIdOk;
    options.addCancel = false;
    ui::showMessageDlg(parent != nullptr ? parent : &host_.window(), options);
    return;
  }
  // The callbacks capture this. They move into the modal window with the host and are gone when
  // showConditionalMonitoringDlg() returns.
  MonitorsDlgHost host;
  host.listMonitors = [this] {
    std::vector<MonitorDefinition> monitors = monitorStore_->monitors();
    // Active AI monitorings follow the stored monitors; one that has ended drops out at the
    // window's next fill().
    for (const MetricMonitoringInfo& entry : aiMonitorings_.entries())
      if (entry.state == AiMonitoringState::active) monitors.push_back(entry.monitor);
    return monitors;
  };
  host.nowText = [this](const MonitorDefinition& monitor) {
    return activationText(ActivationTarget::monitor, monitor.id);
  };
  host.saveMonitor = [this](const MonitorDefinition& monitor) -> Checked<MonitorDefinition> {
    // An AI monitoring has no place in monitorStore_; without this test add() would be asked to
    // store a client's temporary monitor among the user's own.
    if (isAiMonitoring(monitor.id))
      return Refusal{u"An AI client's monitoring is temporary - it cannot be edited, only stopped."};
    Checked<MonitorDefinition> stored = monitorStore_->add(monitor);
    if (stored) refreshMonitoring();
    return stored;
  };
  host.removeMonitor = [this](const std::u16string& id) -> Checked<void> {
    if (isAiMonitoring(id)) return Refusal{u"An AI client's monitoring is temporary - Stop ends it."};
    // The activation is stopped before the definition is removed. That stop has taken effect even
    // if remove() refuses, so the refresh below runs in either case.
    activationService_->stopByUser(ActivationTarget::monitor, id, now_());
    Checked<void> removed = monitorStore_->remove(id);
    refreshMonitoring();
    return removed;
  };
  host.startMonitor = [this](const std::u16string& id, std::int64_t durationMs) -> Checked<void> {
    if (isAiMonitoring(id))
      return Refusal{
          u"An AI client's monitoring is temporary - it runs until its end or until it is stopped."};
    const auto lease = activationService_->startByUser(id, durationMs, now_());
    refreshMonitoring();
    if (!lease) return lease.refusal();
    return {};
  };
  // Accepts AI monitorings as well: the lease ends here, and refreshMonitoring() then closes the
  // entry and its job through expireAiMonitorings().
  host.stopMonitor = [this](const std::u16string& id) {
    const std::size_t ended = activationService_->stopByUser(ActivationTarget::monitor, id, now_());
    refreshMonitoring();
    return ended;
  };
  host.historyText = [this] { return sessionActivationsText(); };
  host.resourceClassOf = [this](const MonitorDefinition& monitor) {
    return monitorResourceClass(monitor, monitorMetricCount(monitor));
  };
  host.temporaryText = [this](const std::u16string& id) { return aiMonitoringText(id); };
  // Collected once as the window opens; the same list serves the monitor editor's choices and the
  // set names in the list.
  for (const MetricSet& set : collectableMetricSets(peers_->metricSets.metricSets()))
    host.metricSets.push_back({set.id, set.name});
  host.timeZoneRules = timeZoneRules_.get();
  if (!monitorStore_->loadError().empty())
    host.headerText = u"monitors.json cannot be read (" + monitorStore_->loadError() +
                      u"); nothing is written until it is fixed.";
  host.relationLines = [this](const std::u16string& id) {
    return triggeredByLines(targetRelations(ActivationTarget::monitor, id));
  };
  host.selectId = std::u16string(selectId);
  host.forensic = forensicSession().active;
  showConditionalMonitoringDlg(parent != nullptr ? parent : &host_.window(), std::move(host));
}

// Checks first and changes afterwards: every refusal down to the resource class returns before an
// entry, a lease or a job exists. Then the entry, its target, the lease and the job are created in
// that order, since each step uses what the one before has produced. The answer is the stored
// entry with its lease times and job id filled in.
AiMonitoringOutcome ConditionalMonitoringComponent::startAiMetricMonitoring(
    const MetricMonitoringRequest& request) {
  if (!activationService_ || !host_.workspace() || host_.exiting())
    return monitoringRefusal(u"unavailable",
                             u"Metric monitoring runs in the main Varnek window - it cannot start now.");
  MetricSetStore& sets = peers_->metricSets.metricSets();
  sets.load();
  const std::optional<MetricSet> set = sets.find(request.setId);
  if (!set)
    return monitoringRefusal(u"not_found",
                             format(u"There is no Metric Set \"{}\" (varnek_list_metric_sets).",
                                    std::u16string_view(request.setId).substr(0, kMaxSetIdShown)));
  MetricSetBinding binding;
  // The chosen process name wins over the target. A pid of 0 means that none was given and leaves
  // the binding's default policy in place.
  binding.instance = request.choiceName.empty() ? request.target : request.choiceName;
  if (request.pid != 0) {
    binding.policy = MetricPolicy::PinPid;
    binding.pid = request.pid;
  }
  const Checked<std::vector<MetricDefinition>> metrics = checkProcessChoice(*set, binding);
  // An accepted set without metrics has no problem text of its own, so the message below supplies
  // one.
  const std::u16string why = metrics ? std::u16string() : metrics.problem();
  if (!metrics || metrics->empty())
    return monitoringRefusal(
        u"invalid_arguments",
        u"The Metric Set cannot be applied: " + (why.empty() ? std::u16string(u"it has no metrics") : why));
  // The details repeat the bound as JSON, and the doubled braces are literal braces to format(): a
  // limit of 8 would read {"bound":"metricsPerMonitoring","limit":8}.
  if (metrics->size() > AiMetricMonitorings::kMaxMetrics)
    return monitoringRefusal(
        u"resource_budget_denied",
        format(u"The set has {} metrics - an AI client's monitoring collects at most {}; only the user "
               u"starts a larger one.",
               metrics->size(), AiMetricMonitorings::kMaxMetrics),
        format(u"{{\"bound\":\"metricsPerMonitoring\",\"limit\":{}}}", AiMetricMonitorings::kMaxMetrics));
  // The lease count, the new lease and the job share this one clock reading.
  const std::int64_t now = now_();
  // Counts the active client leases and not the entries of aiMonitorings_, so monitorings that
  // have ended but are still kept do not use up the limit.
  if (activationService_->activeClientLeaseCount(now) >= AiMetricMonitorings::kMaxActive)
    return monitoringRefusal(
        u"resource_budget_denied",
        format(u"{} AI monitorings run now - at most {} at once; stop one (varnek_stop_metric_monitoring) "
               u"or wait for one to end.",
               AiMetricMonitorings::kMaxActive, AiMetricMonitorings::kMaxActive),
        format(u"{{\"bound\":\"concurrentAiMonitorings\",\"limit\":{}}}", AiMetricMonitorings::kMaxActive));
  // Zero and negative durations are refused here. The message states 60 minutes as fixed text, so
  // a new kMaxDurationMs needs a new message.
  if (request.durationMs < 1 || request.durationMs > AiMetricMonitorings::kMaxDurationMs)
    return monitoringRefusal(u"invalid_arguments", u"A monitoring lasts from 1 ms to 60 minutes.");

  MetricMonitoringInfo entry;
  const std::u16string label = set->binding == 0 ? set->name : processInstanceLabel(*set, binding);
  entry.monitor.id = newPrefixedId(u'm');
  entry.monitor.name = u"AI: " + label;
  entry.monitor.kind = MonitorKind::metricSet;
  entry.monitor.metricSet = set->id;
  entry.monitor.intervalMs = request.intervalMs;
  // With this base the monitor runs only under the lease taken below; once that has ended, no
  // schedule starts it again.
  entry.monitor.activation.base = ActivationBase::whenActivated;
  // Copied at the start, so a later edit of the set does not change what this monitoring collects.
  entry.metrics = *metrics;
  entry.setName = set->name;
  entry.target = request.target.empty() ? std::u16string(u"this computer") : request.target;
  entry.transport = request.transport;
  entry.resourceClass = monitorResourceClass(entry.monitor, entry.metrics.size());
  // The class depends on the filled entry, so this check comes last, but still before the entry is
  // added.
  if (entry.resourceClass == ResourceClass::heavy)
    return monitoringRefusal(u"resource_budget_denied",
                             u"This monitoring would be a Heavy collection - only the user starts one.",
                             u"{\"bound\":\"heavyCollection\",\"resourceClass\":\"heavy\"}");
  // The sync makes the new monitor one of the service's targets before a lease on it is requested.
  aiMonitorings_.add(entry);
  syncActivationTargets();
  const Checked<ActivationLease> lease = activationService_->startMonitorForClient(
      entry.monitor.id, request.durationMs, aiClientLabel(request.transport), now);
  // Undoes both steps: the entry is removed, and the second sync takes its target away again.
  if (!lease) {
    aiMonitorings_.remove(entry.monitor.id);
    syncActivationTargets();
    return monitoringRefusal(u"unavailable", u"Varnek cannot start the monitoring: " + lease.problem());
  }
  // Refers to the stored entry and not the local one, because expireAiMonitorings() and a later
  // stop read the lease and job ids from there. The reference is used until the return, so nothing
  // on the way may remove the entry.
  MetricMonitoringInfo& held = *aiMonitorings_.find(entry.monitor.id);
  held.leaseId = lease->id;
  held.startedAt = lease->activated;
  held.expiresAt = lease->expires;

  const std::u16string_view name = aiMonitoringLabel(held);
  // Whole seconds for the texts, 5,000 ms giving 5; the collection itself works with intervalMs.
  const std::uint32_t seconds = held.monitor.intervalMs / 1'000;
  JobSpec job;
  job.title = u"Metric monitoring";
  job.description = request.description;
  job.generatedDescription =
      format(u"{} every {} s until {} - started by an AI client", name, seconds, localText(held.expiresAt));
  job.origin.kind = JobRequester::AiClient;
  job.origin.via = request.transport == u"http" ? u"mcp-http" : u"mcp-stdio";
  job.origin.request = u"varnek_start_metric_monitoring";
  job.scope.summary = format(u"{} - {} metric{} every {} s", name, held.metrics.size(),
                             held.metrics.size() == 1 ? u"" : u"s", seconds);
  // Captures the id and not the entry, which may be gone when the user cancels;
  // stopAiMetricMonitoring() then finds nothing and only returns a refusal.
  job.cancel = [this, id = held.monitor.id] { stopAiMetricMonitoring(id, u"stopped by the user (Jobs)"); };
  // The job id is kept in the entry so that expireAiMonitorings() can finish the job when the
  // monitoring ends.
  held.jobId = host_.jobList().add(std::move(job), now);
  host_.jobList().setProgress(held.jobId, -1,
                              format(u"every {} s until {}", seconds, localText(held.expiresAt)));
  peers_->jobViews.refreshJobViews();
  // The sync above passed over the collections before the lease existed, so the metrics are
  // registered only by this call. The tick is set anew for the same reason, now that the lease's
  // end is known.
  applyMonitorCollections();
  rescheduleMonitorTick();
  flushActivationSoon();
  const std::u16string started =
      format(u"An AI client started metric monitoring: {} every {} s until {} (job {}).", name, seconds,
             localText(held.expiresAt), held.jobId);
  appLog(LogCategory::Application, started);
  status_.setStatus(started + u" Jobs and Tools > Conditional Monitoring show it; Cancel stops it.", false);
  return held;
}

// Ends the lease and leaves the rest to refreshMonitoring(), which closes the entry, finishes the
// job and withdraws the metrics. Both the client's stop and Cancel in the Jobs list can use it,
// told apart by the reason.
AiMonitoringOutcome ConditionalMonitoringComponent::stopAiMetricMonitoring(const std::u16string& id,
                                                                           const std::u16string& reason) {
  const MetricMonitoringInfo* entry = aiMonitorings_.find(id);
  if (entry == nullptr)
    return monitoringRefusal(
        u"not_found",
        u"No AI client's metric monitoring of this Varnek run has this id (the answer of "
        u"varnek_start_metric_monitoring names it; a user's monitor is stopped in Varnek).");
  // An entry that has already ended is not touched, so a repeated stop just returns its final
  // state.
  if (entry->state == AiMonitoringState::active && activationService_) {
    activationService_->revokeLease(entry->leaseId, now_(), reason);
    refreshMonitoring();
  }
  // Looked up again, because the refresh may have changed or dropped the entry and the earlier
  // pointer must not be used any more.
  if (const MetricMonitoringInfo* after = aiMonitorings_.find(id)) return *after;
  return monitoringRefusal(u"not_found", u"The monitoring ended and is no longer kept.");
}

// Closes the AI monitorings whose lease no longer holds, whether it ran out or was stopped, so
// both ways end in the same job, log and target handling.
void ConditionalMonitoringComponent::expireAiMonitorings() {
  if (!activationService_) return;
  const std::int64_t now = now_();
  const std::vector<MetricMonitoringInfo> ended = aiMonitorings_.expire(activationService_->leases(), now);
  for (const MetricMonitoringInfo& entry : ended) {
    // Reaching the planned end makes the job Completed; any other end makes it Cancelled, with
    // endedBy as the explanation.
    const bool expired = entry.state == AiMonitoringState::expired;
    if (entry.jobId != 0)
      host_.jobList().finish(entry.jobId, expired ? JobStatus::Completed : JobStatus::Cancelled,
                             expired ? format(u"collected every {} s until its end ({})",
                                              entry.monitor.intervalMs / 1'000, localText(entry.expiresAt))
                                     : entry.endedBy,
                             now);
    appLog(LogCategory::Application,
           format(u"Metric monitoring \"{}\" (an AI client's) {}.", aiMonitoringLabel(entry),
                  expired ? std::u16string(u"ended at its time") : entry.endedBy));
  }
  // With nothing ended the targets have not changed, so the job views and the sync are spared.
  if (ended.empty()) return;
  peers_->jobViews.refreshJobViews();
  // Takes the ended entries out of the targets and, through applyMonitorCollections(), their
  // consumers out of the metric service.
  syncActivationTargets();
}

// The state is not tested, so an entry that has ended but is still kept also counts, and the
// window's save, remove and start callbacks go on refusing it.
bool ConditionalMonitoringComponent::isAiMonitoring(std::u16string_view id) const {
  return aiMonitorings_.find(id) != nullptr;
}

std::u16string ConditionalMonitoringComponent::aiMonitoringText(std::u16string_view id) const {
  const MetricMonitoringInfo* entry = aiMonitorings_.find(id);
  // The qv:: prefix is needed to reach the free function; the plain name would find this method.
  return entry != nullptr ? qv::aiMonitoringText(*entry, localText) : std::u16string();
}

// Brings the metric service's consumers in line with what is active now: the first loop withdraws
// those no longer wanted, the later ones add those missing. monitorCollections_ maps a monitor's
// id to its consumer's id, so a repeated call with nothing changed registers nothing twice.
void ConditionalMonitoringComponent::applyMonitorCollections() {
  if (host_.workspace() == nullptr) return;
  MetricService& service = host_.workspace()->metricService();
  // One reading for the whole call, so a lease ending meanwhile cannot be judged differently by
  // the two halves.
  const std::int64_t now = now_();
  const auto activeNow = [&](const std::u16string& id) {
    return activationService_ && activationService_->isActive(ActivationTarget::monitor, id, now);
  };
  // Needs both a definition and an activation: a monitor that was removed loses its consumer even
  // if the service would still call it active.
  const auto stillWanted = [&](const std::u16string& id) {
    const bool stored =
        monitorStore_ && std::any_of(monitorStore_->monitors().begin(), monitorStore_->monitors().end(),
                                     [&id](const MonitorDefinition& monitor) { return monitor.id == id; });
    const MetricMonitoringInfo* ai = aiMonitorings_.find(id);
    return (stored || (ai != nullptr && ai->state == AiMonitoringState::active)) && activeNow(id);
  };
  for (auto it = monitorCollections_.begin(); it != monitorCollections_.end();) {
    if (stillWanted(it->first)) {
      ++it;
      continue;
    }
    // Unregistered before the erase, which destroys the only record of the consumer's id here;
    // erase() returns the next position, so the loop does not advance by itself.
    service.unregisterConsumer(it->second);
    it = monitorCollections_.erase(it);
  }
  const auto collect = [&](const std::u16string& id, std::u16string label,
                           std::vector<MetricDefinition> metrics, std::uint32_t intervalMs) {
    if (metrics.empty() || monitorCollections_.count(id) != 0 || !activeNow(id)) return;
    // A set of 70 metrics is registered with its first 64 and the last 6 are not collected.
    if (metrics.size() > kMaxCollectedMetrics) metrics.resize(kMaxCollectedMetrics);
    // A refused registration (an interval the service does not offer) is tried again at the next pass.
    if (const Result<std::uint64_t> consumer = service.addConsumer(std::move(label), metrics, intervalMs))
      monitorCollections_[id] = *consumer;
  };
  // std::exchange below returns the old value: false for the first monitor that needs a set, which
  // loads them, and true for those after it.
  bool setsRead = false;
  if (monitorStore_)
    for (const MonitorDefinition& monitor : monitorStore_->monitors()) {
      // Repeats the tests of collect() up front, so that the sets are not loaded for a monitor
      // that would be skipped anyway.
      if (monitor.kind != MonitorKind::metricSet || monitorCollections_.count(monitor.id) != 0 ||
          !activeNow(monitor.id))
        continue;
      // The user's sets as the file has them now, read once per pass and only when a monitor needs one.
      if (!std::exchange(setsRead, true)) peers_->metricSets.metricSets().load();
      const std::optional<MetricSet> set = peers_->metricSets.metricSets().find(monitor.metricSet);
      if (set) collect(monitor.id, u"monitor: " + monitor.name, set->metrics, monitor.intervalMs);
    }
  // These bring the metrics copied at their start, so no set is looked up for them.
  for (const MetricMonitoringInfo& entry : aiMonitorings_.entries())
    if (entry.state == AiMonitoringState::active)
      collect(entry.monitor.id, u"AI client: " + std::u16string(aiMonitoringLabel(entry)), entry.metrics,
              entry.monitor.intervalMs);
}

// Without a workspace there is no metric service to tell and only the map is emptied. An empty map
// also lets a later applyMonitorCollections() register everything anew.
void ConditionalMonitoringComponent::stopMonitorCollections() {
  if (Workspace* workspace = host_.workspace())
    for (const auto& [id, consumer] : monitorCollections_)
      workspace->metricService().unregisterConsumer(consumer);
  monitorCollections_.clear();
}

// Has to run before loadMonitoring(), which already reaches the alerts through peers_; the job
// views and metric sets are used through it as well.
void ConditionalMonitoringComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.alerts = peers.take<IAlertRecords>(),
               .jobViews = peers.take<IJobViews>(),
               .metricSets = peers.take<IMetricSets>()});
}

}  // namespace qv::app

// Conditional monitoring in the window: the monitor store and the activation service, the monitoring
// tick that follows lease expiries and schedule windows, the alerts handed to the engine only while
// they are active, and the Conditional Monitoring window's callbacks.

#include <QTimer>

#include <algorithm>

#include "alerts/activation/MonitorsFile.h"
#include "alerts/activation/ScheduleText.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/CMonitorsDlg.h"
#include "app/conditionalmonitoring/MonitorTick.h"
#include "app/conditionalmonitoring/TriggeredByLines.h"
#include "app/frame/CMainFrame.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "metrics/sets/MetricSetStore.h"
#include "os/timezones/WindowsTimeZoneRules.h"
#include "search/launch/RequestDefinition.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

namespace {

constexpr CommandId kCmdConditionalMonitoring = 40871;
// One timer serves all monitoring: monitorTick kills it and rescheduleMonitorTick starts it again
// with a newly computed period.
constexpr int kMonitorTimer = 22;

// Also handed to activationStateText as its formatter, so status texts and the session history
// write times the same way.
std::u16string localText(std::int64_t ticks) {
  return formatLocalTime(ticks, true, false);
}

}  // namespace

// Creates the store and the service at most once; a second call returns at the first test. In a
// linked window, in safe mode or without a workspace both stay null, which is why the other
// methods test the pointers before they use them.
void CMainFrame::loadMonitoring() {
  if (activationService_ || role_ == WindowRole::Linked || start_->global.safeMode || !workspace_) return;
  const std::u16string& data = start_->paths.dataFolder;
  monitorStore_ = std::make_unique<MonitorStore>(data);
  monitorStore_->load();
  // A read error does not end the loading: the store stays in place, the service is still created,
  // and manageConditionalMonitoring shows the same error in its header.
  if (!monitorStore_->loadError().empty())
    AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn,
                           u"The conditional monitors cannot be read: " + monitorStore_->loadError() +
                               u" - the file is kept unchanged",
                           data + u"/monitors.json");
  // Forensic Mode keeps leases for the session only.
  const bool writes = !forensicSession().active || forensicSession().mode == PersistenceMode::Normal;
  // Must exist before the service, which receives it in its constructor. The Conditional
  // Monitoring window later uses the same rules object.
  timeZoneRules_ = std::make_shared<os::WindowsTimeZoneRules>();
  // The writes flag is true outside a forensic session, and inside one only when its persistence
  // mode is Normal.
  activationService_ = std::make_shared<ActivationService>(data, writes, timeZoneRules_);
  std::u16string message;
  // A failed load is only logged, and only when there is a message; the service stays in use
  // either way.
  if (!activationService_->load(preciseNow(), &message) && !message.empty())
    AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn, u"Activations: " + message,
                           data + u"/activations.json");
  reevaluateActivations();
}

// Rebuilds the complete target list from alerts, stored monitors and AI monitorings, then hands it
// over in one call. Anything left out of the list is no longer a target, so each new kind of
// target has to be added here.
void CMainFrame::syncActivationTargets() {
  if (!activationService_) return;
  std::vector<ActivationService::Target> targets;
  // Disabled alerts are listed too, with their enabled flag. An alert whose condition uses a
  // metric source counts as moderate, any other as light.
  if (alertStore_)
    for (const AlertDefinition& alert : alertStore_->definitions())
      targets.push_back({ActivationTarget::alert, alert.id, alert.name, alert.activation,
                         usesMetricSource(alert.condition) ? ResourceClass::moderate : ResourceClass::light,
                         alert.enabled});
  // The load has to come before the loop below, where monitorMetricCount looks the sets up. When
  // no monitor uses a metric set, the sets are not loaded here.
  if (monitorStore_ &&
      std::any_of(monitorStore_->monitors().begin(), monitorStore_->monitors().end(),
                  [](const MonitorDefinition& monitor) { return monitor.kind == MonitorKind::metricSet; }))
    metricSets().load();  // a set's size decides its monitor's resource class
  if (monitorStore_)
    for (const MonitorDefinition& monitor : monitorStore_->monitors())
      targets.push_back({ActivationTarget::monitor, monitor.id, monitor.name, monitor.activation,
                         monitorResourceClass(monitor, monitorMetricCount(monitor)), monitor.enabled});
  // Ended entries are skipped, so an AI monitoring stops being a target at the first sync after
  // its state changes.
  for (const AiMetricMonitoring& entry : aiMonitorings_.entries())
    if (entry.state == AiMonitoringState::active)
      targets.push_back({ActivationTarget::monitor, entry.monitor.id, entry.monitor.name,
                         entry.monitor.activation, monitorResourceClass(entry.monitor, entry.metrics.size()),
                         true});
  // The targets go in first, because the collections and the tick period below are worked out from
  // what the service then reports as active and as its next change.
  activationService_->setTargets(std::move(targets), preciseNow());
  applyMonitorCollections();
  rescheduleMonitorTick();
  flushActivationSoon();
}

// The id is looked up among the AI monitorings first, because those carry their own metric list.
// For a user's monitor the set is counted; a monitor of another kind, or one whose set no longer
// exists, counts as 0.
std::size_t CMainFrame::monitorMetricCount(const MonitorDefinition& monitor) {
  if (const AiMetricMonitoring* entry = aiMonitorings_.find(monitor.id)) return entry->metrics.size();
  if (monitor.kind != MonitorKind::metricSet) return 0;
  const std::optional<MetricSet> set = metricSets().find(monitor.metricSet);
  return set ? set->metrics.size() : 0;
}

// One step of the monitoring clock. The timer is killed first and started again at the end with a
// period that fits the new state.
void CMainFrame::monitorTick() {
  timers_.kill(kMonitorTimer);
  if (!activationService_) return;
  // Alerts and collections are worked out again only when evaluate reports a change; a quiet tick
  // skips both.
  if (activationService_->evaluate(preciseNow())) {
    reevaluateActivations();
    applyMonitorCollections();
  }
  // Stands outside the condition, so AI monitorings are checked against the leases on every tick.
  // It comes after evaluate and before the next period is computed.
  expireAiMonitorings();
  rescheduleMonitorTick();
  flushActivationSoon();
}

void CMainFrame::rescheduleMonitorTick() {
  if (!activationService_) return;
  const std::int64_t now = preciseNow();
  // The same moment is used for the next change and for the period, so the two cannot disagree
  // about what still lies ahead.
  timers_.start(kMonitorTimer, monitorTickPeriodMs(now, activationService_->nextChange(now)));
}

void CMainFrame::reevaluateActivations() {
  reevaluateAlerts();
}

// Needs an alert store, which is read here without a test. The targets are synced first, so the
// activity checks below refer to the current definitions.
std::vector<AlertDefinition> CMainFrame::runningAlertDefinitions() {
  syncActivationTargets();
  // This is a copy: switching a definition off below affects only the returned list, not the
  // stored alert.
  std::vector<AlertDefinition> definitions = alertStore_->definitions();
  // An alert that runs only while activated is off between its activations.
  const std::int64_t now = preciseNow();
  // Without the activation service isActivationActive is false, so an alert that needs activation
  // is off wherever monitoring is not loaded. Alerts with the base "always" are left as they are.
  for (AlertDefinition& definition : definitions)
    if (definition.enabled && definition.activation.base != ActivationBase::always &&
        !isActivationActive(ActivationTarget::alert, definition.id, now))
      definition.enabled = false;
  return definitions;
}

// Turns a fired alert's onFire actions into leases and returns them. The list is empty when there
// is no service, when the alert has no actions, or when the service granted nothing.
std::vector<ActivationLease> CMainFrame::applyAlertOnFire(const AlertDefinition& definition,
                                                          const std::u16string& incidentId) {
  if (!activationService_ || definition.onFire.empty()) return {};
  FiringAlert firing{definition.id, definition.name, definition.number, incidentId, definition.onFire};
  std::vector<ActivationLease> leases = activationService_->applyOnFire(firing, preciseNow());
  if (leases.empty()) return leases;
  // The activated alerts run from now on, and the tick follows their leases. The rebuild waits for the
  // window's loop: it takes the scanners' pending matches, which may be what fired this alert.
  QTimer::singleShot(0, this, [this] {
    // The frame is the context object of the single shot, so Qt drops the call if the frame is
    // destroyed before it runs.
    reevaluateActivations();
    rescheduleMonitorTick();
  });
  // Requested at once and not in the delayed call: the leases already exist, and writing them does
  // not depend on the alert rebuild.
  flushActivationSoon();
  return leases;
}

// Run after monitors or leases have changed. Where no alert engine runs, the targets are synced
// directly, so monitors keep working without alerts.
void CMainFrame::refreshMonitoring() {
  if (alertEngine_ && alertStore_)
    reevaluateActivations();
  else
    syncActivationTargets();
  // Comes last, so an AI monitoring whose lease was just revoked has its job finished within this
  // call; stopAiMetricMonitoring relies on that.
  expireAiMonitorings();
}

bool CMainFrame::isActivationActive(ActivationTarget kind, std::u16string_view id, std::int64_t now) {
  return activationService_ && activationService_->isActive(kind, id, now);
}

bool CMainFrame::alertActiveNow(const AlertDefinition& definition) {
  if (!definition.enabled) return false;
  // An alert with the base "always" needs no lease and no service, so it is answered before the
  // service is asked.
  if (definition.activation.base == ActivationBase::always) return true;
  return isActivationActive(ActivationTarget::alert, definition.id, preciseNow());
}

void CMainFrame::flushActivationSoon() {
  if (!activationService_ || !backgroundExecutor_ || !activationService_->hasPendingWrites()) return;
  // The task holds its own shared_ptr and does not touch the frame, so the service stays alive
  // until the write is done, even if the frame lets go of it first.
  backgroundExecutor_->post(
      [service = activationService_] {
        if (const Status written = service->flush(); !written)
          AppLog::instance().add(LogCategory::Alerts, LogLevel::Warn,
                                 u"Activations could not be written: " + errorText(written.error()), {});
        return false;
      },
      "activations");
}

// The timer goes first, so no later tick can register collections again; then the metric consumers
// are released, and the last write follows.
void CMainFrame::stopMonitoring() {
  timers_.kill(kMonitorTimer);
  stopMonitorCollections();
  // The background executor is gone: what is still pending is written here, once.
  if (activationService_) (void)activationService_->flush();
}

std::u16string CMainFrame::activationText(ActivationTarget kind, std::u16string_view id) {
  if (!activationService_) return {};
  const ActivationStatus status = activationService_->status(kind, id, preciseNow());
  // A blocked reason takes precedence over every other state: the text then names what holds the
  // target back.
  if (!status.blockedReason.empty()) return u"Dormant - " + status.blockedReason;
  return activationStateText(status, localText);
}

// Writes one line per event, with optional parts at the end, for example: time, event, monitor
// "Disk" - by alert "Errors" until time (note).
std::u16string CMainFrame::sessionActivationsText() const {
  std::u16string text = u"This session's activations (oldest first). The full history is " +
                        start_->paths.dataFolder + u"/activation-history.jsonl.\r\n\r\n";
  // Without the service the list is empty, and the text ends with the sentence that nothing has
  // happened.
  const std::vector<ActivationEvent> events =
      activationService_ ? activationService_->sessionHistory() : std::vector<ActivationEvent>{};
  if (events.empty()) return text + u"Nothing has been activated or deactivated in this session.";
  for (const ActivationEvent& event : events) {
    text += localText(event.time) + u"  " + event.event + u"  " +
            (event.target == ActivationTarget::monitor ? u"monitor" : u"alert") + u" \"" + event.targetName +
            u"\"";
    if (!event.origin.empty()) text += u" - by alert \"" + event.origin + u"\"";
    // An until of 0 stands for no end time, so that part is left out.
    if (event.until != 0) text += u" until " + localText(event.until);
    if (!event.note.empty()) text += u" (" + event.note + u")";
    text += u"\r\n";
  }
  return text;
}

TargetRelations CMainFrame::targetRelations(ActivationTarget kind, std::u16string_view id) {
  const std::vector<AlertDefinition> alerts =
      alertStore_ ? alertStore_->definitions() : std::vector<AlertDefinition>{};
  const std::vector<MonitorDefinition> monitors =
      monitorStore_ ? monitorStore_->monitors() : std::vector<MonitorDefinition>{};
  // The service is passed as a plain pointer and may be null here, just as either list may be
  // empty.
  return computeTargetRelations(kind, id, alerts, monitors, activationService_.get(), preciseNow());
}

// Lists the paths of source monitors that are active at one common moment. Two monitors with the
// same path yield it twice.
std::vector<std::u16string> CMainFrame::activeMonitorFiles() {
  std::vector<std::u16string> files;
  if (!monitorStore_ || !activationService_) return files;
  const std::int64_t now = preciseNow();
  for (const MonitorDefinition& monitor : monitorStore_->monitors())
    if (monitor.kind == MonitorKind::source && !monitor.path.empty() &&
        activationService_->isActive(ActivationTarget::monitor, monitor.id, now))
      files.push_back(monitor.path);
  return files;
}

void CMainFrame::manageConditionalMonitoring(QWidget* parent, std::u16string_view selectId) {
  // The callbacks below use the store and the service without testing them; this check is what
  // allows that.
  if (!activationService_ || !monitorStore_) {
    ui::MessageDlgOptions options;
    options.title = u"Conditional Monitoring";
    options.heading = u"Conditional monitoring runs in the main Varnek window.";
    options.text = start_->global.safeMode ? u"It is off in safe mode."
                                           : u"Open Conditional Monitoring from the main window.";
    options.buttons = {{ui::kIdOk, u"OK"}};
    options.defaultButton = ui::kIdOk;
    options.addCancel = false;
    ui::showMessageDlg(parent != nullptr ? parent : this, options);
    return;
  }
  MonitorsDlgHost host;
  // AI monitorings appear beside the stored monitors, so their ids can come back through the other
  // callbacks. That is why saving, removing and starting each test isAiMonitoring first.
  host.listMonitors = [this] {
    std::vector<MonitorDefinition> monitors = monitorStore_->monitors();
    for (const AiMetricMonitoring& entry : aiMonitorings_.entries())
      if (entry.state == AiMonitoringState::active) monitors.push_back(entry.monitor);
    return monitors;
  };
  host.nowText = [this](const MonitorDefinition& monitor) {
    return activationText(ActivationTarget::monitor, monitor.id);
  };
  host.saveMonitor = [this](MonitorDefinition& monitor, std::u16string* message) {
    if (isAiMonitoring(monitor.id)) {
      if (message != nullptr)
        *message = u"An AI client's monitoring is temporary - it cannot be edited, only stopped.";
      return false;
    }
    const Result<MonitorDefinition> stored = monitorStore_->add(monitor, message);
    if (!stored) return false;
    // The caller's object takes over the definition as the store returned it, so the window goes
    // on with the stored state.
    monitor = *stored;
    refreshMonitoring();
    return true;
  };
  host.removeMonitor = [this](const std::u16string& id, std::u16string* message) {
    if (isAiMonitoring(id)) {
      if (message != nullptr) *message = u"An AI client's monitoring is temporary - Stop ends it.";
      return false;
    }
    // The monitor is stopped while it is still a target, and only then removed. If the removal
    // fails, the monitor remains but has been stopped, so the refresh below runs in both cases.
    activationService_->stopByUser(ActivationTarget::monitor, id, preciseNow());
    const bool removed = static_cast<bool>(monitorStore_->remove(id, message));
    refreshMonitoring();
    return removed;
  };
  host.startMonitor = [this](const std::u16string& id, std::int64_t durationMs, std::u16string* message) {
    if (isAiMonitoring(id)) {
      if (message != nullptr)
        *message = u"An AI client's monitoring is temporary - it runs until its end or until it is stopped.";
      return false;
    }
    const bool started =
        static_cast<bool>(activationService_->startByUser(id, durationMs, preciseNow(), message));
    refreshMonitoring();
    return started;
  };
  host.stopMonitor = [this](const std::u16string& id) {
    // There is no AI test here, because stopping is the one action allowed for an AI monitoring.
    // The refresh then finishes its job through expireAiMonitorings.
    const std::size_t ended = activationService_->stopByUser(ActivationTarget::monitor, id, preciseNow());
    refreshMonitoring();
    return ended;
  };
  host.historyText = [this] { return sessionActivationsText(); };
  host.resourceClassOf = [this](const MonitorDefinition& monitor) {
    return monitorResourceClass(monitor, monitorMetricCount(monitor));
  };
  host.temporaryText = [this](const std::u16string& id) { return aiMonitoringText(id); };
  // Ids and names are copied once while the window is prepared; monitors and states are read again
  // at each callback.
  for (const MetricSet& set : evidenceMetricSets()) host.metricSets.push_back({set.id, set.name});
  // Ownership stays with the frame's shared pointer; the host only borrows the rules.
  host.timeZoneRules = timeZoneRules_.get();
  if (!monitorStore_->loadError().empty())
    host.headerText = u"monitors.json cannot be read (" + monitorStore_->loadError() +
                      u"); nothing is written until it is fixed.";
  host.relationLines = [this](const std::u16string& id) {
    return triggeredByLines(targetRelations(ActivationTarget::monitor, id));
  };
  host.selectId = std::u16string(selectId);
  host.forensic = forensicSession().active;
  showConditionalMonitoringDlg(parent != nullptr ? parent : this, std::move(host));
}

// False tells the caller that the id is not handled here. The null parent makes the frame itself
// the parent of the window.
bool CMainFrame::dispatchActivationCommand(std::uint16_t id) {
  if (id != kCmdConditionalMonitoring) return false;
  manageConditionalMonitoring(nullptr, {});
  return true;
}

}  // namespace qv::app

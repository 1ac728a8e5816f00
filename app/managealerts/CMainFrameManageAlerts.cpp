// Manage Alerts in the window: the dialog's callbacks over the alert store, the activation service, the
// Metric Sets and the incidents, adding an alert on a performance counter, and the counter picker the
// alert editor offers.

#include <QLineEdit>

#include <algorithm>

#include "alerts/activation/ActivationJson.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerteditor/CAlertEditorDlg.h"
#include "app/alerts/AlertsComponent.h"
#include "app/conditionalmonitoring/ConditionalMonitoringComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/help/HelpComponent.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "app/managealerts/ManageAlertsContext.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "incidents/model/AlertOccurrence.h"
#include "incidents/store/IncidentStore.h"
#include "metrics/sets/MetricSetStore.h"
#include "search/describe/DefinitionDescription.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::int64_t kMetricEvidenceMs = 300'000;
constexpr std::u16string_view kHostMetricSet = u"builtin:host";

// The activation an incident's alert ran under and what its firing started, one line each.
std::vector<std::u16string> activationPathLines(const AlertOccurrence& occurrence) {
  // One line still explains the run when the incident carries no activation record, so the path is
  // not left empty.
  if (!occurrence.activation)
    return {u"Ran because: its base activation (no conditional activation recorded)"};
  std::vector<std::u16string> lines;
  for (const ActivationReason& reason : occurrence.activation->activeBecause)
    lines.push_back(u"Ran because: " + reason.text);
  // A non-empty `refused` text is what tells a refusal from a start. A refused line ends with that
  // text, a started one with its end time, or "until revoked" when the end is zero. A target
  // without a name is shown by its id.
  for (const StartedActivation& started : occurrence.activation->started) {
    const bool refused = !started.refused.empty();
    lines.push_back(
        format(u"{} {} \"{}\"{}", refused ? u"Not activated:" : u"Activated",
               activationTargetName(started.target), started.name.empty() ? started.targetId : started.name,
               refused ? u" - " + started.refused
                       : (started.until != 0 ? u" until " + formatLocalTime(started.until, true, false)
                                             : std::u16string(u" until revoked"))));
  }
  return lines;
}

}  // namespace

// Empty both when the picker is cancelled and when nothing was chosen in it. An alert watches one
// counter here, so only the first pick is used.
std::optional<MetricDefinition> CMainFrame::pickCounterForAlert(QWidget* owner) {
  if (!workspace_) return std::nullopt;
  const std::optional<MetricPick> pick =
      showMetricPicker(owner != nullptr ? owner : this, metrics_->metricPickerContext(false));
  if (!pick || pick->metrics.empty()) return std::nullopt;
  return pick->metrics.front();
}

// Reloads the store first, so sets changed since the last load are offered as they are now. The
// list is a copy, and removing from it leaves the store alone.
std::vector<MetricSet> CMainFrame::evidenceMetricSets() {
  MetricSetStore& store = metrics_->metricSets();
  store.load();
  std::vector<MetricSet> sets = store.allSets();
  // Keeps only sets that are not bound to anything (`binding` is 0) and that have at least one
  // metric to record.
  std::erase_if(sets, [](const MetricSet& set) { return set.binding != 0 || set.metrics.empty(); });
  return sets;
}

// Prepares a definition, lets the user finish it in the editor and saves it. Without a store,
// after a cancelled edit or when the save is not accepted it returns nothing; otherwise it returns
// the saved alert's id.
std::optional<std::u16string> CMainFrame::addMetricAlert(QWidget* owner) {
  if (!alerts().alertStore()) return std::nullopt;
  AlertDefinition definition;
  definition.severity = AlertSeverity::warning;
  definition.triggerKind = TriggerKind::firstMatch;
  // The new alert starts with the host set as evidence, 300,000 ms (five minutes) on either side
  // of the trigger. It is added before the editor opens, so the user sees it there.
  CaptureItem host;
  host.kind = CaptureKind::metrics;
  host.set = std::u16string(kHostMetricSet);
  host.beforeMs = kMetricEvidenceMs;
  host.afterMs = kMetricEvidenceMs;
  definition.capture.push_back(std::move(host));
  QWidget* over = owner != nullptr ? owner : this;
  if (!runAlertEditor(over, definition, alerts().alertEditorContext({}, {}))) return std::nullopt;
  std::u16string message;
  const Result<AlertDefinition> saved = alerts().alertStore()->save(definition, &message);
  // Runs for a failed save too, as it takes both the outcome and the message. `saved` is read only
  // after this has returned true.
  if (!alerts().finishAlertSave(over, static_cast<bool>(saved), message)) return std::nullopt;
  setStatus(format(u"Alert \"{}\" is watching {}", saved->name, describeDefinition(saved->condition)), false);
  return saved->id;
}

// Fills a context with callbacks and hands it to the dialog. Callbacks whose service is absent are
// left unset, which is how the dialog's code can tell what is on offer; buildRelationNodes, for
// one, tests them before calling.
void CMainFrame::showManageAlerts(QWidget* owner, const std::u16string& alertId,
                                  const std::u16string& incidentId) {
  if (role_ == WindowRole::Linked) {
    setStatus(u"Alerts run in the main Varnek window: manage them there.", true);
    return;
  }
  if (!alerts().alertStore()) {
    setStatus(u"Alerts are off in safe mode.", true);
    return;
  }
  ManageAlertsContext context;
  // Asks for the store at each call, so the dialog lists the current entries after an edit or a
  // delete and gets an empty list if the store is gone.
  context.listAlerts = [this] {
    return alerts().alertStore() ? alerts().alertStore()->entries() : std::vector<AlertDefinitionEntry>{};
  };
  context.evaluationText = [this](const AlertDefinition& definition) {
    return alerts().alertEvaluationText(definition);
  };
  context.editAlert = [this](QWidget* dialog, AlertDefinition definition) {
    return alerts().editAlert(dialog, std::move(definition));
  };
  if (const DocumentSession* session = activeDocument()) context.activeFileName = session->fileName();
  context.addAlert = [this](QWidget* dialog, bool thisLog) {
    return alerts().addAlertFromManage(dialog, thisLog);
  };
  // Set only with a metric provider, since a counter alert has to pick from its counters.
  if (workspace_ && workspace_->metricProvider())
    context.addMetricAlert = [this](QWidget* dialog) { return addMetricAlert(dialog); };
  context.setEnabled = [this](const std::u16string& id, bool enabled) {
    return alerts().setAlertEnabled(id, enabled);
  };
  context.deleteAlert = [this](QWidget* dialog, const std::u16string& id) {
    return alerts().deleteAlert(dialog, id);
  };
  // The user's sets are named as the file has them now.
  metrics_->metricSets().load();
  // A set that is no longer in the store is shown by its id, so a monitor's line in the tree still
  // names something.
  context.metricSetName = [this](std::u16string_view setId) {
    const std::optional<MetricSet> set = metrics_->metricSets().find(setId);
    return set ? set->name : std::u16string(setId);
  };
  // Needs the view as well as the store, because it brings the view to the front and types the
  // alert's name into its filter box. Opening a single incident below asks only for the store.
  if (incidents_->incidentStore() && incidents_->incidentsView() != nullptr) {
    context.showIncidents = [this](const AlertDefinition& definition) {
      bottomPanel_->showToolView(incidents_->incidentsView()->toolKey(), true);
      incidents_->incidentsView()->filterBox()->setText(ui::toQString(definition.name));
    };
  }
  if (incidents_->incidentStore())
    context.openIncident = [this](const std::u16string& id) { incidents_->openIncidentInView(id); };
  context.showHelp = [this] { help().openHelpTopic(u"alerts-and-monitoring"); };
  if (conditionalMonitoring().activationService()) {
    // The activations are ended first, so that the refresh, the next tick, the saved state and the
    // status strip all work from the new state. The count of ended activations goes back to the
    // dialog.
    context.stopActivation = [this](const std::u16string& id) {
      const std::size_t ended =
          conditionalMonitoring().activationService()->stopByUser(ActivationTarget::alert, id, preciseNow());
      conditionalMonitoring().refreshMonitoring();
      conditionalMonitoring().rescheduleMonitorTick();
      conditionalMonitoring().flushActivationSoon();
      status_->updateStatusStrip();
      return ended;
    };
  }
  // Serves the chosen alert and, through a second call from the tree, each target it activates,
  // which is why it takes the kind as well as the id.
  context.relations = [this](ActivationTarget kind, std::u16string_view id) {
    return conditionalMonitoring().targetRelations(kind, id);
  };
  context.formatTime = [](std::int64_t time) { return formatLocalTime(time, true, false); };
  if (conditionalMonitoring().monitorStore())
    context.openMonitor = [this](QWidget* dialog, const std::u16string& monitorId) {
      conditionalMonitoring().manageConditionalMonitoring(dialog, monitorId);
    };
  // Makes buildRelationNodes close the tree with the note that activations and changes last for
  // this session only.
  context.forensic = forensicSession().active;
  context.selectAlertId = alertId;
  // The event fields are filled together or not at all. With no incident id, no store or a
  // manifest that cannot be read, the header stays empty, the tree leaves the event section out,
  // and the dialog opens all the same.
  if (const std::shared_ptr<IncidentStore>& store = incidents_->incidentStore();
      !incidentId.empty() && store) {
    if (const Result<AlertOccurrence> occurrence = store->readOccurrenceManifest(incidentId)) {
      context.eventIncidentId = incidentId;
      context.eventHeader = format(u"This alert event: incident {} at {} - its activation path", incidentId,
                                   formatLocalTime(occurrence->triggered, true, false));
      context.eventPath = activationPathLines(*occurrence);
    }
  }
  // The context is a local and its callbacks capture the window, so a reference to it must not be
  // kept past this call, nor a copy past the window's life.
  runManageAlerts(owner != nullptr ? owner : this, context);
}

}  // namespace qv::app

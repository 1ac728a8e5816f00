// Manage Alerts in the window: the dialog's callbacks over the alert store, the activation service, the
// Metric Sets and the incidents, adding an alert on a performance counter, and the counter picker the
// alert editor offers.

#include "app/managealerts/ManageAlertsComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <algorithm>

#include "alerts/activation/ActivationJson.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerteditor/AlertEditorContext.h"
#include "app/alerteditor/CAlertEditorDlg.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/help/IHelpTopics.h"
#include "app/incidents/IManagedIncidents.h"
#include "app/managealerts/CManageAlertsDlg.h"
#include "app/managealerts/IManageAlertsHost.h"
#include "app/managealerts/IManagedActivations.h"
#include "app/managealerts/IManagedAlerts.h"
#include "app/managealerts/ManageAlertsContext.h"
#include "app/metrics/CollectableMetricSets.h"
#include "app/metrics/IMetricPickers.h"
#include "app/metrics/IMetricSets.h"
#include "app/metricspicker/CMetricPickerDlg.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/time/LocalTime.h"
#include "documents/session/DocumentSession.h"
#include "incidents/model/AlertOccurrence.h"
#include "incidents/store/IncidentStore.h"
#include "metrics/sets/MetricSetStore.h"
#include "search/describe/DefinitionDescription.h"

namespace qv::app {
namespace {

// Builds the callbacks the Manage Alerts dialog works through and hands them to a replaceable
// runner, so the dialog reaches alerts, activations, incidents and metric sets without holding any
// of them. Edits go on to the alerts collaborator; a new counter alert is prepared, edited and
// stored here. Whatever touches incidents, metric sets or the metric picker goes through peers_,
// so takePeers has to run before those paths are used. The callbacks capture this, so a context
// must not outlive the component.
constexpr std::int64_t kMetricEvidenceMs = 300'000;
constexpr std::u16string_view kHostMetricSet = u"builtin:host";

// The activation an incident's alert ran under and what its firing started, one line each.
std::vector<std::u16string> activationPathLines(const AlertOccurrence& occurrence) {
  // An occurrence with no recorded activation still yields one line, so its event path is not
  // shown empty.
  if (!occurrence.activation)
    return {u"Ran because: its base activation (no conditional activation recorded)"};
  std::vector<std::u16string> lines;
  for (const ActivationReason& reason : occurrence.activation->activeBecause)
    lines.push_back(u"Ran because: " + reason.text);
  for (const StartedActivation& started : occurrence.activation->started) {
    // A non-empty refusal text is what marks a start that did not happen, and the same text ends
    // the line. For a start that did happen, an until of 0 means no set end: an entry with an
    // empty name, targetId "m1" and until 0 ends in "m1" until revoked.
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

// The host and the collaborators are kept by reference and must outlive this component. The runner
// starts as the real dialog, and the peers are not there yet: takePeers brings them later.
ManageAlertsComponent::ManageAlertsComponent(const FrameServices& services, WindowRole role,
                                             IManageAlertsHost& host, IManagedAlerts& alerts,
                                             IManagedActivations& activations, IHelpTopics& help)
    : role_(role),
      host_(host),
      strip_(services.strip),
      alerts_(alerts),
      activations_(activations),
      help_(help),
      status_(services.status),
      active_(services.activeView),
      runner_(runManageAlerts) {}

std::optional<MetricDefinition> ManageAlertsComponent::pickCounterForAlert(QWidget* owner) {
  if (!host_.hasWorkspace()) return std::nullopt;
  const std::optional<MetricPick> pick = showMetricPicker(owner != nullptr ? owner : host_.dialogOwner(),
                                                          peers_->picker.metricPickerContext(false));
  // Cancelling and accepting with nothing picked both count as no counter; the empty test is also
  // what makes front() valid below.
  if (!pick || pick->metrics.empty()) return std::nullopt;
  return pick->metrics.front();
}

// Filters the peer's store anew on each call, as it stands in memory. Unlike manageAlertsContext,
// it does not reload the user's sets first.
std::vector<MetricSet> ManageAlertsComponent::evidenceMetricSets() {
  return collectableMetricSets(peers_->metricSets.metricSets());
}

// Opens the editor on a pre-filled definition and saves what comes back. A missing store, a
// cancelled editor and a refused save all return no id, so the caller cannot tell them apart by
// the result.
std::optional<std::u16string> ManageAlertsComponent::addMetricAlert(QWidget* owner) {
  AlertDefinitionStore* store = alerts_.alertStore();
  if (store == nullptr) return std::nullopt;
  AlertDefinition definition;
  definition.severity = AlertSeverity::warning;
  definition.triggerKind = TriggerKind::firstMatch;
  CaptureItem host;
  host.kind = CaptureKind::metrics;
  host.set = std::u16string(kHostMetricSet);
  // The same span on both sides of the firing: 300,000 ms is five minutes, so a firing at 12:00
  // asks for 11:55 to 12:05.
  host.beforeMs = kMetricEvidenceMs;
  host.afterMs = kMetricEvidenceMs;
  definition.capture.push_back(std::move(host));
  QWidget* over = owner != nullptr ? owner : host_.dialogOwner();
  // The editor changes the local definition; nothing reaches the store unless it returns true.
  if (!runAlertEditor(over, definition, alerts_.manageEditorContext())) return std::nullopt;
  const Checked<AlertDefinition> saved = store->save(definition);
  // Called for a failed save too, because this is the step that shows the refusal. The name and id
  // used afterwards come from the definition that save handed back, not from the local one.
  if (!alerts_.finishAlertSave(over, saved.hasValue(), saved ? std::u16string() : saved.problem()))
    return std::nullopt;
  status_.setStatus(format(u"Alert \"{}\" is watching {}", saved->name, describeDefinition(saved->condition)),
                    false);
  return saved->id;
}

void ManageAlertsComponent::showManageAlerts(QWidget* owner, const std::u16string& alertId,
                                             const std::u16string& incidentId) {
  // Tested before the store, so a linked window points the user to the main one whatever the state
  // of its own store.
  if (role_ == WindowRole::Linked) {
    status_.setStatus(u"Alerts run in the main Varnek window: manage them there.", true);
    return;
  }
  if (alerts_.alertStore() == nullptr) {
    status_.setStatus(u"Alerts are off in safe mode.", true);
    return;
  }
  // The context is a local passed by reference. That works because the runner shows the dialog
  // modally and returns only when it is closed.
  const ManageAlertsContext context = manageAlertsContext(alertId, incidentId);
  runner_(owner != nullptr ? owner : host_.dialogOwner(), context);
}

// Plain fields, and whether an optional callback is offered at all, are settled here once. The
// callbacks themselves ask the collaborators at each call, so they see changes made while the
// dialog is open.
ManageAlertsContext ManageAlertsComponent::manageAlertsContext(const std::u16string& alertId,
                                                               const std::u16string& incidentId) {
  ManageAlertsContext context;
  // The store is looked up again at each call, and a missing one gives an empty list.
  context.listAlerts = [this] {
    const AlertDefinitionStore* store = alerts_.alertStore();
    return store != nullptr ? store->entries() : std::vector<AlertDefinitionEntry>{};
  };
  context.evaluationText = [this](const AlertDefinition& definition) {
    return alerts_.alertEvaluationText(definition);
  };
  context.editAlert = [this](QWidget* dialog, AlertDefinition definition) {
    return alerts_.editAlert(dialog, std::move(definition));
  };
  if (const DocumentSession* session = active_.activeDocument()) context.activeFileName = session->fileName();
  context.addAlert = [this](QWidget* dialog, bool thisLog) {
    return alerts_.addAlertFromManage(dialog, thisLog);
  };
  if (host_.hasMetricProvider())
    context.addMetricAlert = [this](QWidget* dialog) { return addMetricAlert(dialog); };
  context.setEnabled = [this](const std::u16string& id, bool enabled) {
    return alerts_.setAlertEnabled(id, enabled);
  };
  context.deleteAlert = [this](QWidget* dialog, const std::u16string& id) {
    return alerts_.deleteAlert(dialog, id);
  };
  // The user's sets are named as the file has them now.
  peers_->metricSets.metricSets().load();
  // A set that is no longer found is shown by its id, so an alert that refers to it still has
  // something to display.
  context.metricSetName = [this](std::u16string_view setId) {
    const std::optional<MetricSet> set = peers_->metricSets.metricSets().find(setId);
    return set ? set->name : std::u16string(setId);
  };
  // Listing an alert's incidents needs both the store and a view to show them in, while opening a
  // single incident below asks for the store alone.
  if (peers_->incidents.incidentStore() && peers_->incidents.hasIncidentsView()) {
    context.showIncidents = [this](const AlertDefinition& definition) {
      peers_->incidents.showIncidentsOfAlert(definition.name);
    };
  }
  if (peers_->incidents.incidentStore())
    context.openIncident = [this](const std::u16string& id) { peers_->incidents.openIncidentInView(id); };
  context.showHelp = [this] { help_.openHelpTopic(u"alerts-and-monitoring"); };
  if (activations_.hasActivationService()) {
    // The status strip is refreshed whatever the count, also when nothing was ended.
    context.stopActivation = [this](const std::u16string& id) {
      const std::size_t ended = activations_.stopAlertActivation(id);
      strip_.updateStatusStrip();
      return ended;
    };
  }
  context.relations = [this](ActivationTarget kind, std::u16string_view id) {
    return activations_.targetRelations(kind, id);
  };
  context.formatTime = [](std::int64_t time) { return formatLocalTime(time, true, false); };
  if (activations_.hasMonitorStore())
    context.openMonitor = [this](QWidget* dialog, const std::u16string& monitorId) {
      activations_.manageConditionalMonitoring(dialog, monitorId);
    };
  context.forensic = forensicSession().active;
  context.selectAlertId = alertId;
  if (!incidentId.empty()) addEventPath(context, incidentId);
  return context;
}

// Fills the three event fields together or not at all. With no incident store or no readable
// manifest for the id, the dialog opens as it would without an event.
void ManageAlertsComponent::addEventPath(ManageAlertsContext& context, const std::u16string& incidentId) {
  const std::shared_ptr<IncidentStore> store = peers_->incidents.incidentStore();
  if (!store) return;
  if (const auto occurrence = store->readOccurrenceManifest(incidentId)) {
    context.eventIncidentId = incidentId;
    context.eventHeader = format(u"This alert event: incident {} at {} - its activation path", incidentId,
                                 formatLocalTime(occurrence->triggered, true, false));
    context.eventPath = activationPathLines(*occurrence);
  }
}

void ManageAlertsComponent::takePeers(const PeerDirectory& peers) {
  // Designated initializers must follow the declaration order of Peers, so a new peer goes in at
  // the same place in both.
  peers_.take({.incidents = peers.take<IManagedIncidents>(),
               .metricSets = peers.take<IMetricSets>(),
               .picker = peers.take<IMetricPickers>()});
}

void ManageAlertsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IManageAlertsWindow>(*this);
  peers.offer<IEvidenceMetricSets>(*this);
  peers.offer<IAlertCounterPicker>(*this);
}

}  // namespace qv::app

// Incidents in the window: the store of the data folder and its opening in the background, the service
// that turns fired alerts into incidents, the Incidents view's hooks and its commands.

#include <algorithm>
#include <atomic>
#include <mutex>

#include "alerts/activationservice/ActivationService.h"
#include "alerts/definitions/AlertDefinition.h"
#include "alerts/engine/AlertEvent.h"
#include "app/alertsview/AlertRow.h"
#include "app/alertsview/IAlertEventActions.h"
#include "app/forensic/ForensicSave.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/peers/StoreOpening.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/ICaptureMonitoring.h"
#include "app/incidents/IFiredAlerts.h"
#include "app/incidents/IIncidentActivations.h"
#include "app/incidents/IIncidentEvidence.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/jobsview/IJobViews.h"
#include "app/series/ISeriesRecords.h"

#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/FormatReference.h"
#include "incidents/capture/MetricHistoryAccess.h"
#include "incidents/report/IncidentReport.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "jobs/joblist/JobList.h"
#include "jobs/jobtexts/JobTexts.h"
#include "series/tracker/SeriesLineage.h"
#include "sources/text/TextEncoding.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// Exists just while the store opens. recordIncidents takes its presence, together with a missing
// service, as the sign to hold events back, and incidentStoreOpened drops it once the outcome is
// known.
struct IncidentsComponent::IncidentStoreOpening {
  std::shared_ptr<StoreOpening> store;
  // Alerts that fired while the store was opening (a condition that holds at start-up), with their
  // history records: their incidents start once the store is open. Window thread only.
  std::vector<AlertEvent> heldEvents;
  // Runs parallel to heldEvents: each held event adds one entry here, 0 when it came without a
  // history record.
  std::vector<std::uint64_t> heldRecords;
};

namespace {

// Bounds eventIncidents_. An event pushed out of that list no longer leads to its incident.
constexpr std::size_t kMaxEventIncidents = 200;
// Turns the size setting into bytes, in 64 bits: 500 MB become 524,288,000.
constexpr std::uint64_t kIncidentBytesPerMB = 1'048'576;
constexpr int kIdDeleteIncidents = 1001;

// The snapshot of an event's document that its capture reads; none while the document has no format.
// A match in the file a rotation left is read from that file, as the document still holds it.
std::optional<CaptureFile> captureSourceOf(DocumentSession& session, const AlertEvent& event) {
  // The document may have moved on since the alert fired: for an event of generation 3 in a
  // session now at 4, the session is asked for what it still holds of generation 3.
  std::optional<HeldGeneration> held;
  if (event.location.fileGeneration != session.generation())
    held = session.heldGeneration(event.location.fileGeneration);
  CaptureFile file;
  file.path = session.path();
  file.name = session.fileName();
  if (held && held->format) {
    file.identity = held->identity;
    file.generation = static_cast<std::uint32_t>(held->generation);
    file.encoding = held->encoding;
    file.format = held->format;
    file.formatId = formatIdTextOf(*held->format);
    // Moved last, because the assignments above still read from it.
    file.held = std::move(held);
  } else if (session.format()) {
    file.identity = session.identity();
    file.generation = static_cast<std::uint32_t>(session.generation());
    file.encoding = session.encoding();
    file.format = session.format();
    file.formatId = formatIdText(session.detected().format);
    // The bytes the session keeps around the event's offset go along with the snapshot.
    file.fallback = session.keptBytesHolding(event.location.offset);
    // A sequential source is not duplicated. When duplicating fails, the descriptor stays unset
    // and the snapshot is returned all the same.
    if (!session.sequential())
      if (auto own = session.duplicateSource()) file.descriptor = std::move(*own);
  }
  file.encodingName = encodingDisplayName(file.encoding);
  // Tested at the end, once both branches had their chance to supply a format. The caller then
  // records the incident without a capture file.
  if (!file.format) return std::nullopt;
  return file;
}

}  // namespace

// Keeps references and the setup, and opens nothing: the store waits for startIncidentStore, and
// the other components are reached after takePeers.
IncidentsComponent::IncidentsComponent(const FrameServices& services, IIncidentsHost& host,
                                       IFiredAlerts& alerts, IAlertEventActions& alertEvents,
                                       ISeriesRecords& series, IIncidentActivations& activations,
                                       IncidentsSetup setup)
    : host_(host),
      alerts_(alerts),
      alertEvents_(alertEvents),
      series_(series),
      activations_(activations),
      strip_(services.strip),
      status_(services.status),
      problems_(services.problems),
      settings_(services.settings),
      executors_(services.executors),
      setup_(std::move(setup)) {}

IncidentsComponent::~IncidentsComponent() = default;

void IncidentsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IIncidentStores>(*this);
  peers.offer<IIncidentCounts>(*this);
  peers.offer<IAlertIncidents>(*this);
  peers.offer<IEventIncidents>(*this);
  peers.offer<IManagedIncidents>(*this);
  peers.offer<IIncidentTriggers>(*this);
  peers.offer<ILinkableIncidents>(*this);
  peers.offer<IJobIncidents>(*this);
  peers.offer<IJobFeed>(*this);
  peers.offer<IToolViewMaker>(*this);
}

void IncidentsComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.monitoring = peers.take<ICaptureMonitoring>(),
               .toolViews = peers.take<IToolViews>(),
               .jobViews = peers.take<IJobViews>(),
               .node = peers.take<INodeIdentity>()});
  // The directory itself is remembered as well, because the evidence components are looked up each
  // time an incident's details are built. It has to outlive those lookups.
  offered_ = &peers;
}

// Sets incidentStore_ at once, while the opening still runs in the background. A store pointer
// therefore does not mean an open store; incidentService_, made after a successful opening, does.
// A second call returns early, but after a failed opening, which resets the pointer, a later call
// tries again.
void IncidentsComponent::startIncidentStore() {
  // Forensic Mode keeps nothing of its own on this computer, and safe mode runs without the alerts.
  const Settings::Alerts& alerts = settings_.settings().alerts;
  if (incidentStore_ || !alerts.history || setup_.safeMode || forensicSession().active) return;
  incidentStore_ = std::make_shared<IncidentStore>(
      setup_.paths.dataFolder + u"/Incidents", alerts.incidentMaxCount, alerts.incidentMaxAgeDays,
      alerts.incidentMaxMB * kIncidentBytesPerMB, setup_.postServices);
  incidentStoreOpening_ = std::make_shared<IncidentStoreOpening>();
  // The task holds its own share of the store, so the store outlives the opening even if the
  // component lets go of it.
  incidentStoreOpening_->store = StoreOpening::start([store = incidentStore_] { return store->open(); },
                                                     setup_.postServices, executors_, "incident history");
}

// The opening is settled first, so that the counts and the finished operations below already meet
// the store and service it leaves.
void IncidentsComponent::onIncidentServices() {
  incidentStoreOpened();
  refreshIncidentCounts();
  onOperationsFinished();
}

// May run many times before the opening ends: without an outcome it returns and leaves the held
// events where they are. The first run that finds an outcome consumes it.
void IncidentsComponent::incidentStoreOpened() {
  if (!incidentStoreOpening_ || !incidentStore_) return;
  const std::optional<Checked<void>> outcome = incidentStoreOpening_->store->outcome();
  if (!outcome) return;
  const Checked<void> opened = *outcome;
  // The lists are moved out and the opening is reset before recordIncidents runs again below. With
  // the opening still set and no service, as after a failure, that call would put the events back
  // on hold instead of handling them.
  std::vector<AlertEvent> held = std::move(incidentStoreOpening_->heldEvents);
  std::vector<std::uint64_t> heldRecords = std::move(incidentStoreOpening_->heldRecords);
  incidentStoreOpening_.reset();
  if (!opened) {
    const std::u16string text = u"Alert incidents cannot be kept: " + opened.problem();
    appLogError(LogCategory::Alerts, text, incidentStore_->folder());
    problems_.setProblem(FrameProblem{u"alert-incidents", text, incidentStore_->folder(), kProblemWarning,
                                      static_cast<std::uint8_t>(ProblemSource::Alerts)},
                         false);
    // Dropped after the log entry and the problem have read its folder. From here on the component
    // behaves as one without a store.
    incidentStore_.reset();
  } else {
    startIncidentService();
  }
  // Without a store (it could not open) the held alerts still activate what they name.
  if (!held.empty()) recordIncidents(held, heldRecords);
}

// Needs an opened store and the peers already taken. The environment is filled completely before
// it is moved into the service, which then picks up the captures an earlier run left unfinished.
void IncidentsComponent::startIncidentService() {
  CaptureEnvironment environment;
  environment.store = incidentStore_;
  environment.previewMode = settings_.settings().alerts.historyPreview;
  // An incident names the node and the window that captured it, so that a reader elsewhere knows
  // where it came from.
  environment.nodeId = peers_->node.nodeId();
  environment.instanceId = host_.windowIdentity();
  // Metrics items read the window's metric history; their metrics are resolved as the alerts run.
  environment.metricHistory = MetricHistoryAccess::of(host_.workspace()->metricService());
  // Event-log items read channels and saved logs as the window's event tabs open them.
  environment.eventChannels = host_.workspace()->eventChannelFactory();
  // Records around a trigger follow a dated series across the switches the window made (the
  // tracker, made later, keeps this state and its table of switches).
  const std::shared_ptr<SeriesLineage> lineage = series_.lineage();
  environment.currentFileOfSeries = [lineage](std::u16string_view path) {
    return lineage->currentFileOfSeries(path);
  };
  environment.previousFileOfSeries = [lineage](std::u16string_view path) {
    return lineage->previousOf(path);
  };
  // Captures call this in the background, and it goes through peers_ at the time of the call.
  environment.metricDefinitions = [this](const CaptureItem& item) {
    return peers_->monitoring.metricsForCaptureItem(item);
  };
  incidentService_ = std::make_shared<IncidentService>(
      std::move(environment), executors_.backgroundExecutor(), [] { return preciseNow(); },
      setup_.postServices);
  std::vector<OccurrenceSummary> resumed;
  // The resumed captures get their jobs again, marked as continued; the job views are refreshed
  // once for all of them.
  incidentService_->resumeUnfinished(&resumed);
  for (const OccurrenceSummary& summary : resumed) trackIncidentJob(summary.id, summary.alertName, true);
  if (!resumed.empty()) peers_->jobViews.refreshJobViews();
}

// An event takes one of three ways: held while the store opens, used just to activate what its
// alert names when there is no service, or handed to the service as an incident. The two lists
// match by position, and a missing history record counts as 0.
void IncidentsComponent::recordIncidents(const std::vector<AlertEvent>& events,
                                         const std::vector<std::uint64_t>& historyRecords) {
  // The definitions looked up below belong to running alerts, so without the engine the events are
  // dropped.
  if (!alerts_.alertsRunning()) return;
  if (!incidentService_ && incidentStoreOpening_) {
    // The store is still opening: the occurrences wait for it rather than being lost.
    IncidentStoreOpening& opening = *incidentStoreOpening_;
    for (std::size_t i = 0; i < events.size(); ++i) {
      opening.heldEvents.push_back(events[i]);
      // With three events and two records, the third event is held with record 0, the same value
      // it would get without the wait.
      opening.heldRecords.push_back(i < historyRecords.size() ? historyRecords[i] : 0);
    }
    return;
  }
  if (!incidentService_) {
    // Without incidents (no alert history) a fired alert still activates what it names.
    for (const AlertEvent& event : events)
      if (const AlertDefinition* definition = alerts_.findAlertDefinition(event.rule))
        (void)activations_.applyAlertOnFire(*definition, {});
    return;
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    const AlertEvent& event = events[i];
    const AlertDefinition* definition = alerts_.findAlertDefinition(event.rule);
    // An alert can be gone by the time its event is handled, above all a held one. Such an event
    // neither makes an incident nor starts anything.
    if (definition == nullptr) continue;
    // Stays empty when the document is closed or has no format; the alert is still passed to the
    // service.
    std::optional<CaptureFile> captureFile;
    // The file's document, whether a tab shows it or it is watched in the background.
    if (DocumentSession* session = peers_->monitoring.findAnySession(event.location.docId);
        session != nullptr)
      captureFile = captureSourceOf(*session, event);
    // Set by onAlert: true for a new incident, false when the event joined one or got none. It
    // decides below who starts the onFire targets and whether a job is added.
    bool started = false;
    // Why the alert ran, kept with its incident, and what its firing starts.
    std::optional<IncidentService::ActivationHook> hook;
    // The hook is made just when there is something to keep or start: an activation other than
    // "always", or targets named in onFire. Otherwise the service gets a null pointer.
    if (ActivationService* activations = activations_.activationService();
        activations != nullptr &&
        (definition->activation.base != ActivationBase::always || !definition->onFire.empty())) {
      hook.emplace();
      for (const ActivationReason& reason :
           activations->status(ActivationTarget::alert, definition->id, preciseNow()).reasons)
        hook->decisions.push_back({reason.kind != ActivationReasonKind::always, reason});
      hook->namesOnFire = !definition->onFire.empty();
      // The service calls this with the new incident's id, so the leases are tied to an id that
      // did not exist when the hook was built.
      if (hook->namesOnFire)
        hook->fire = [this, definition](const std::u16string& occurrenceId) {
          return activations_.applyAlertOnFire(*definition, occurrenceId);
        };
    }
    const std::u16string id = incidentService_->onAlert(*definition, event, std::move(captureFile),
                                                        i < historyRecords.size() ? historyRecords[i] : 0,
                                                        &started, hook ? &*hook : nullptr);
    // A new incident started the onFire targets itself; a joined one finds its leases again.
    if (!started)
      (void)activations_.applyAlertOnFire(
          *definition, id.empty() ? format(u"event-{}-{}", preciseNow(), event.sequence) : id);
    // An event without an incident has already had its targets started, under an id made of the
    // time and its sequence, such as "event-<time>-42". It gets no job and no entry in
    // eventIncidents_.
    if (id.empty()) continue;
    if (started) trackIncidentJob(id, definition->name, false);
    // Joined events are entered too, so several sequence numbers can lead to the same incident.
    eventIncidents_.emplace_back(event.sequence, id);
    // The oldest entries are at the front: with 201 entries, the first one is erased.
    if (eventIncidents_.size() > kMaxEventIncidents)
      eventIncidents_.erase(
          eventIncidents_.begin(),
          eventIncidents_.begin() + static_cast<std::ptrdiff_t>(eventIncidents_.size() - kMaxEventIncidents));
  }
  // Once after the loop, so that a burst of events costs one count of the store.
  refreshIncidentCounts();
}

void IncidentsComponent::trackIncidentJob(const std::u16string& id, const std::u16string& alertName,
                                          bool resumed) {
  incidentJobFeed_.track(id, alertName, resumed, host_.jobList(), preciseNow());
}

// Without a store the jobs stay as they are and the result is false.
bool IncidentsComponent::syncJobFeed() {
  return incidentStore_ && incidentJobFeed_.sync(*incidentStore_, host_.jobList(), preciseNow());
}

// The service is tested too, because the store object already exists while it is still opening.
std::optional<std::int64_t> IncidentsComponent::lastIncidentTriggerOf(std::uint32_t alertNumber) const {
  if (!incidentStore_ || !incidentService_) return std::nullopt;
  IncidentQuery latest;
  latest.alertNumber = alertNumber;
  // One summary is enough, since the store lists the newest incident first.
  latest.limit = 1;
  const IncidentPage page = incidentStore_->summaries(latest);
  if (page.summaries.empty()) return std::nullopt;
  return page.summaries.front().triggered;
}

// Empty both for an event that never had an incident and for one already pushed out of the list.
std::u16string IncidentsComponent::incidentOfEvent(std::uint64_t sequence) const {
  for (const auto& [eventSequence, id] : eventIncidents_)
    if (eventSequence == sequence) return id;
  return {};
}

void IncidentsComponent::acknowledgeAllIncidents() {
  if (!incidentStore_) return;
  (void)incidentStore_->acknowledgeAll(preciseNow());
  refreshIncidentCounts();
}

// Called after whatever may have changed an incident. The strip and the tray are updated just when
// one of the four counts differs, but the view is marked stale each time, because a pin or a
// finished capture can change its rows while the counts stay equal.
void IncidentsComponent::refreshIncidentCounts() {
  const std::array<std::uint64_t, 4> counts =
      incidentStore_ ? incidentStore_->countUnacknowledged() : std::array<std::uint64_t, 4>{};
  if (counts != incidentCounts_) {
    incidentCounts_ = counts;
    strip_.updateStatusStrip();
    host_.updateTrayIcon();
  }
  if (incidentsView_ == nullptr) return;
  // The badge is the strip's count: one walk of the store, one rule for which incidents count.
  incidentsView_->setNewCount(counts[0] + counts[1] + counts[2] + counts[3]);
  incidentsView_->markStale();
  // A view that is not active is just marked, which spares reading the store for rows nobody sees.
  if (incidentsView_->active()) incidentsView_->refresh();
  if (CToolPanel* panel = peers_->toolViews.toolPanel()) panel->update();
}

// The caller owns the view; incidentsView_ is a bare pointer to it, so the view has to last as
// long as this component uses it. The hooks capture this component and read the store when they
// are called, so a view made before the store opens works once it has.
std::unique_ptr<IToolView> IncidentsComponent::makeToolView() {
  auto view = std::make_unique<CIncidentsView>();
  incidentsView_ = view.get();
  view->incidents = [this] { return incidentsOfStore(); };
  view->details = [this](const std::u16string& id) {
    if (!incidentStore_) return std::u16string(u"Incidents are kept by the main Varnek window.");
    // The text starts with the incident's own details; each evidence component then appends its
    // lines, or nothing when no package is linked.
    std::u16string text = incidentDetailText(*incidentStore_, id);
    if (offered_ != nullptr)
      for (const IIncidentEvidence* evidence : offered_->all<IIncidentEvidence>())
        text += evidence->linkedEvidenceText(id);
    return text;
  };
  view->openTriggerRecord = [this](const OccurrenceSummary& summary) { openIncidentRecord(summary); };
  view->acknowledge = [this](const std::vector<std::u16string>& ids) { acknowledgeIncidents(ids); };
  view->pin = [this](const std::u16string& id, bool pin) { pinIncident(id, pin); };
  view->exportIncidents = [this](const std::vector<std::u16string>& ids) { exportIncidents(ids); };
  view->deleteIncidents = [this](const std::vector<std::u16string>& ids) { deleteIncidents(ids); };
  view->clearHistory = [this] { clearIncidentHistory(); };
  view->openEvidence = [this](const OccurrenceSummary& summary) { openIncident(summary); };
  view->evaluationTrace = [this](const OccurrenceSummary& summary) { showEvaluationTrace(summary.id); };
  // The alert's own commands act on an alert event made of the incident's summary.
  view->editAlertDefinition = [this](const OccurrenceSummary& summary) {
    runIncidentAlertAction(summary, AlertEventAction::editDefinition);
  };
  view->showRelationships = [this](const OccurrenceSummary& summary) {
    runIncidentAlertAction(summary, AlertEventAction::showRelationships);
  };
  // Counts taken before the view existed never reached it, so its badge starts from the remembered
  // ones.
  const std::array<std::uint64_t, 4>& counts = incidentCounts_;
  view->setNewCount(counts[0] + counts[1] + counts[2] + counts[3]);
  return view;
}

// Reads the incident's manifest and then goes one of three ways: a message for a metric incident,
// the kept evidence when there is no history record or path, and otherwise the record in its file.
void IncidentsComponent::openIncidentRecord(const OccurrenceSummary& summary) {
  if (!incidentStore_) return;
  auto occurrence = incidentStore_->readOccurrenceManifest(summary.id);
  if (!occurrence) {
    const std::u16string& message = occurrence.problem();
    status_.setStatus(
        u"The incident cannot be read: " + (message.empty() ? errorText(occurrence.error()) : message), true);
    return;
  }
  // Done once the manifest could be read and before the ways part, so an incident is acknowledged
  // even if it has no record to go to, while an unreadable one stays new.
  acknowledgeIncidents({summary.id});
  const OccurrenceTrigger& trigger = occurrence->trigger;
  if (trigger.metric) {
    status_.setStatus(
        u"A metric incident has no record to open: its samples are in the details (Open Evidence as Log "
        u"writes them out).",
        false);
    return;
  }
  if (occurrence->historyRecord == 0 || trigger.source.path.empty()) {
    // No record of the alert history to go to: what the incident kept is opened instead.
    openIncident(summarizeOccurrence(*occurrence));
    return;
  }
  // As an alert event opens: the very file is found by its identity, even renamed by a rotation.
  AlertRow row;
  row.id = occurrence->historyRecord;
  row.time = occurrence->triggered;
  row.alertName = occurrence->alertName;
  row.alertNumber = occurrence->alertNumber;
  row.alertId = occurrence->alertId;
  row.path = trigger.source.path;
  row.fileIdentity = trigger.source.identity;
  row.offset = trigger.matchBegin;
  // A match from 120 to 150 has length 30. An end at or before the begin gives 0, so no negative
  // difference reaches the unsigned length.
  row.matchLength = trigger.matchEnd > trigger.matchBegin
                        ? static_cast<std::uint32_t>(trigger.matchEnd - trigger.matchBegin)
                        : 0;
  alertEvents_.goToAlertRecord(row);
}

// An empty list means every incident, not none, so a caller with nothing selected must not pass
// its empty selection on.
void IncidentsComponent::acknowledgeIncidents(const std::vector<std::u16string>& ids) {
  if (!incidentStore_) return;
  if (ids.empty()) {
    // All of them: the alerts are all read as well, which acknowledges every incident.
    alerts_.markAlertsRead();
    return;
  }
  // One time for the whole selection, so that its incidents carry the same moment.
  const std::int64_t now = preciseNow();
  for (const std::u16string& id : ids) {
    const auto summary = incidentStore_->find(id);
    // A failure is reported and the loop goes on. The alert's history record is marked read just
    // when its incident was acknowledged and names one; 0 stands for no record.
    if (const Status done = incidentStore_->acknowledge(id, now); !done)
      status_.setStatus(u"The incident could not be acknowledged: " + errorText(done.error()), true);
    else if (summary && summary->historyRecord != 0)
      alerts_.markAlertRecordRead(summary->historyRecord);
  }
  // Updated here regardless, since refreshIncidentCounts does it just for changed incident counts.
  // Selecting an incident acknowledged earlier can mark an alert record read without changing
  // them.
  host_.updateTrayIcon();
  strip_.updateStatusStrip();
  refreshIncidentCounts();
}

void IncidentsComponent::acknowledgeIncidentsOfEvent(std::uint64_t historyRecord) {
  // Record 0 is shared by all incidents without a history record; let through, it would
  // acknowledge every one of them.
  if (!incidentStore_ || historyRecord == 0) return;
  const std::int64_t now = preciseNow();
  // The loop runs over a copy of the summaries, so acknowledging in the store does not disturb it.
  // It does not stop at the first match, as more than one incident can carry the record.
  for (const OccurrenceSummary& summary : incidentsOfStore()) {
    if (summary.historyRecord != historyRecord || summary.acknowledged) continue;
    if (const Status done = incidentStore_->acknowledge(summary.id, now); !done)
      status_.setStatus(u"The incident could not be acknowledged: " + errorText(done.error()), true);
  }
  refreshIncidentCounts();
}

// Gives at most 10,000 summaries, without any filter. The view's list and
// acknowledgeIncidentsOfEvent both work on this result.
std::vector<OccurrenceSummary> IncidentsComponent::incidentsOfStore() const {
  if (!incidentStore_) return {};
  IncidentQuery query;
  query.limit = 10'000;
  return incidentStore_->summaries(query).summaries;
}

void IncidentsComponent::pinIncident(const std::u16string& id, bool pin) {
  if (!incidentStore_) return;
  if (const Status done = incidentStore_->setPinned(id, pin); !done)
    status_.setStatus(u"The incident could not be pinned: " + errorText(done.error()), true);
  else
    status_.setStatus(pin ? u"Incident pinned: retention keeps it" : u"Incident unpinned", false);
  // Pinning leaves the counts alone; the call is needed for marking the view stale, so that it
  // shows the new pin state.
  refreshIncidentCounts();
}

// The folder is asked for once and shared by the whole selection, while each incident becomes an
// export of its own. The status line tells that the exports have begun, not that they are done.
void IncidentsComponent::exportIncidents(const std::vector<std::u16string>& ids) {
  if (!incidentService_ || ids.empty()) return;
  const std::optional<std::u16string> folder = chooseOutputFolder(
      host_.dialogOwner(), u"Export the incident into a folder", u"Incidents", u"An incident export");
  // No folder means the dialog was cancelled, and nothing is exported.
  if (!folder) return;
  for (const std::u16string& id : ids)
    incidentService_->exportOccurrence(id, *folder, u"Varnek " + setup_.build.version, {});
  status_.setStatus(ids.size() == 1 ? std::u16string(u"Exporting the incident...")
                                    : format(u"Exporting {} incidents...", ids.size()),
                    false);
}

void IncidentsComponent::deleteIncidents(const std::vector<std::u16string>& ids) {
  if (!incidentService_ || ids.empty()) return;
  ui::MessageDlgOptions options;
  options.title = u"Delete Incidents";
  options.heading = ids.size() == 1 ? std::u16string(u"Delete this incident?")
                                    : format(u"Delete {} incidents?", ids.size());
  options.text =
      u"The evidence they kept is deleted. The alerts, the alert history and exported folders stay. An "
      u"incident still capturing is kept.";
  options.icon = 2;
  options.buttons = {{kIdDeleteIncidents, u"&Delete"}};
  // Cancel is the default, so pressing Enter by habit deletes nothing.
  options.defaultButton = ui::kIdCancel;
  // Every answer other than the Delete button, closing the dialog included, ends here.
  if (ui::showMessageDlg(host_.dialogOwner(), options).button != kIdDeleteIncidents) return;
  incidentService_->remove(ids);
}

void IncidentsComponent::clearIncidentHistory() {
  if (!incidentService_) return;
  ui::MessageDlgOptions options;
  options.title = u"Clear Incident History";
  options.heading = format(u"Delete all {} incidents?", incidentStore_ ? incidentStore_->count() : 0);
  options.text =
      u"Every incident and the evidence it kept is deleted - pinned ones stay unless you choose otherwise. "
      u"The alerts, the alert history and exported folders stay. Incidents still capturing are kept.";
  options.icon = 2;
  options.buttons = {{kIdDeleteIncidents, u"&Delete All"}};
  options.defaultButton = ui::kIdCancel;
  options.checkboxText = u"Delete &pinned incidents too";
  const ui::MessageDlgResult answer = ui::showMessageDlg(host_.dialogOwner(), options);
  if (answer.button != kIdDeleteIncidents) return;
  // The answer is inverted: a ticked box asks for the pinned incidents to go too and passes false,
  // an unticked one passes true and they stay.
  incidentService_->clear(!answer.ticked);
}

// The row carries the alert's identity and the history record, but no path or offset: a summary is
// enough for commands on the alert itself, while going to the record takes the manifest, as in
// openIncidentRecord.
void IncidentsComponent::runIncidentAlertAction(const OccurrenceSummary& summary, AlertEventAction action) {
  AlertRow row;
  row.alertName = summary.alertName;
  row.alertNumber = summary.alertNumber;
  row.alertId = summary.alertId;
  row.id = summary.historyRecord;
  AlertEventLinks links = alertEvents_.alertEventLinks(row);
  // Set after alertEventLinks, so that the incident at hand replaces whatever the row led to.
  links.incidentId = summary.id;
  // Evidence is offered for a finished incident with at least one item; one still capturing, or
  // finished with 0 items, has none to open.
  links.evidenceAsLog = isFinishedState(summary.state) && summary.items > 0;
  alertEvents_.runAlertEventAction(row, links, action);
}

std::vector<OccurrenceSummary> IncidentsComponent::linkableIncidents(std::uint64_t limit) {
  if (!incidentStore_) return {};
  IncidentQuery query;
  query.limit = limit;
  return incidentStore_->summaries(query).summaries;
}

// A link changes an incident's details but none of the counts, so the badge, the strip and the
// tray are left alone.
void IncidentsComponent::incidentLinksChanged() {
  if (incidentsView_ == nullptr) return;
  incidentsView_->markStale();
  if (incidentsView_->active()) incidentsView_->refresh();
}

void IncidentsComponent::subscribe(FrameEvents& events) {
  // The message's number is not used. An arrival while the store is still opening leaves the held
  // events waiting for a later one.
  events.messages.subscribe(FrameMessage::ServicesReady, [this](std::uint64_t) { onIncidentServices(); });
}

}  // namespace qv::app

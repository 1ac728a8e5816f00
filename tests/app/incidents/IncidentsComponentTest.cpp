// The incidents component with a fake window: which windows keep incidents, what a fired alert does
// without them, what a store that cannot open reports, and the capture jobs and counts the store drives.

#include "app/incidents/IncidentsComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "alerts/engine/AlertEvent.h"
#include "app/alertsview/IAlertEventActions.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/ICaptureMonitoring.h"
#include "app/incidents/IFiredAlerts.h"
#include "app/incidents/IIncidentActivations.h"
#include "app/jobsview/IJobViews.h"
#include "app/series/ISeriesRecords.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "ipc/message/IpcCommand.h"
#include "jobs/joblist/JobList.h"
#include "series/tracker/SeriesLineage.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Runs the incidents component against one fake object that plays the whole window and records
// what the component asks of it. A test builds the component with make(), hands it the peers,
// starts the store and then calls onIncidentServices(), which is where the result of the opening
// is taken in. Fired alerts go in through recordIncidents(), and activations, problems, jobs and
// read records come out in the fake's public fields. Later tests write manifests straight into the
// store and check that jobs and unacknowledged counts follow them. The window has to be declared
// before the component, which is built on references to it.
class FakeIncidentsWindow : public IIncidentsHost,
                            public ICaptureMonitoring,
                            public IIncidentActivations,
                            public IToolViews,
                            public IJobViews,
                            public INodeIdentity,
                            public IFiredAlerts,
                            public IAlertEventActions,
                            public ISeriesRecords,
                            public IStatusSink,
                            public IProblemSink,
                            public ISettingsSource,
                            public ITaskExecutors,
                            public IStatusStrip {
 public:
  // The workspace is built from the settings and both executors, so these are declared above it:
  // members are constructed in declaration order and destroyed in reverse, which keeps all three
  // alive for as long as the workspace is.
  FakeIncidentsWindow()
      : first_(1, false),
        second_(1, false),
        workspace_(std::make_unique<Workspace>(settings_, first_, second_, Workspace::Callbacks{})) {
    alert.id = u"disk-full";
    alert.number = 7;
    alert.name = u"Disk full";
    // These four interfaces reach the component through takePeers(). Others are passed directly to
    // its constructor in make().
    peers.offer<ICaptureMonitoring>(*this);
    peers.offer<IToolViews>(*this);
    peers.offer<IJobViews>(*this);
    peers.offer<INodeIdentity>(*this);
  }
  // Shuts the workspace down in the destructor body, while every member is still alive.
  ~FakeIncidentsWindow() override { workspace_->shutdown(); }

  std::u16string windowIdentity() const override { return u"0123456789abcdef0123456789abcdef"; }
  const std::u16string& nodeId() override { return node_; }
  Workspace* workspace() override { return workspace_.get(); }
  std::shared_ptr<SeriesLineage> lineage() override { return lineage_; }
  std::optional<mcp::InvestigationEnvironment::SeriesInfo> seriesInfoForMcp(std::uint32_t) const override {
    return std::nullopt;
  }
  CaptureItemMetrics metricsForCaptureItem(const CaptureItem&) const override { return {}; }
  DocumentSession* findAnySession(std::uint32_t) const override { return nullptr; }
  bool alertsRunning() const override { return true; }
  // Knows a single rule, number 7. An event for another rule, such as 99, gets null and so has no
  // definition to activate.
  const AlertDefinition* findAlertDefinition(std::uint32_t rule) const override {
    return rule == alert.number ? &alert : nullptr;
  }
  ActivationService* activationService() override { return nullptr; }
  // Logs the definition's id, a space and the incident's id, so an activation without an incident
  // shows up as "disk-full " with its trailing space. No leases are handed back.
  std::vector<ActivationLease> applyAlertOnFire(const AlertDefinition& definition,
                                                const std::u16string& incidentId) override {
    activated.push_back(definition.id + u" " + incidentId);
    return {};
  }
  void markAlertsRead() override {}
  void markAlertRecordRead(std::uint64_t record) override { readRecords.push_back(record); }
  void goToAlertRecord(const AlertRow&) override {}
  AlertEventLinks alertEventLinks(const AlertRow&) const override { return {}; }
  void runAlertEventAction(const AlertRow&, const AlertEventLinks&, AlertEventAction) override {}
  JobList& jobList() override { return jobs; }
  void onIndexJobProgress(DocumentSession&) override {}
  void refreshJobViews() override {}
  void updateStatusStrip() override { ++statusStripUpdates; }
  void requestStatusStripRefresh() override {}
  void updateTrayIcon() override {}
  QWidget* dialogOwner() override { return nullptr; }
  void bringToFront() override {}
  CToolPanel* toolPanel() const override { return nullptr; }
  void ensureToolPanel() override {}
  void showToolView(std::u16string_view, bool) override {}
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t, std::uint64_t) override {}
  void openRequestedFiles(const IpcCommand&) override {}

  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  void setProblem(FrameProblem problem, bool) override { problems.push_back(std::move(problem)); }
  void clearProblem(const std::u16string&) override {}
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}
  TaskExecutor* backgroundExecutor() const override { return nullptr; }  // the store opens in place
  TaskExecutor* normalExecutor() const override { return nullptr; }

  // Writes the history switch into the settings before the component is built, while safe mode and
  // the data folder travel in the setup. The component is returned as a temporary, so it is
  // constructed directly in the caller's variable and not moved.
  IncidentsComponent make(bool history, bool safeMode, std::u16string dataFolder) {
    settings_.alerts.history = history;
    IncidentsSetup setup;
    setup.safeMode = safeMode;
    setup.paths.dataFolder = std::move(dataFolder);
    // Counts the request instead of posting anything, so nothing calls onIncidentServices() by
    // itself: the test has to do it.
    setup.postServices = [this] { ++posts; };
    return IncidentsComponent(standIn_.servicesOf(*this), *this, *this, *this, *this, *this,
                              std::move(setup));
  }

  // The monitoring, the tool panel, the job views and the node, as the window's other components offer
  // them.
  PeerDirectory peers;
  AlertDefinition alert;
  JobList jobs;
  std::u16string status;
  bool statusIsProblem = false;
  std::vector<FrameProblem> problems;
  std::vector<std::u16string> activated;
  std::vector<std::uint64_t> readRecords;
  int statusStripUpdates = 0;
  int posts = 0;

  test::FrameServicesStandIn standIn_;

 private:
  Settings settings_;
  std::u16string node_ = u"node";
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;
  std::shared_ptr<SeriesLineage> lineage_ = std::make_shared<SeriesLineage>();
};

// The rule selects the alert definition, and the sequence is the number by which incidentOfEvent()
// is later asked about the event.
AlertEvent firedEvent(std::uint32_t rule, std::uint64_t sequence) {
  AlertEvent event;
  event.rule = rule;
  event.sequence = sequence;
  return event;
}

// Either of two conditions leaves the component without a store: history switched off, or safe
// mode even with history on. The same expectations hold for both.
TEST(IncidentsComponentTest, WithoutAStoreAFiredAlertStillActivatesWhatItNames) {
  struct Case {
    bool history;
    bool safeMode;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.history);
    test::TempFolder folder;
    FakeIncidentsWindow window;
    IncidentsComponent incidents = window.make(c.history, c.safeMode, folder.wide());
    incidents.takePeers(window.peers);
    incidents.startIncidentStore();
    incidents.onIncidentServices();
    EXPECT_EQ(incidents.incidentStore(), nullptr);
    // Two events go in and one activation comes out, because rule 99 has no definition. The
    // incident id in the log is empty, as no incident was kept.
    incidents.recordIncidents({firedEvent(7, 1), firedEvent(99, 2)}, {});
    EXPECT_EQ(window.activated, std::vector<std::u16string>{u"disk-full "});
    // An event without an incident gives an empty id and not an error, which callers can test for.
    EXPECT_EQ(incidents.incidentOfEvent(1), u"");
    incidents.showEvaluationTrace(u"00000000000000a1");
    EXPECT_EQ(window.status, u"This alert event has no incident: its evaluation trace was not recorded.");
    EXPECT_TRUE(window.statusIsProblem);
  }
}

TEST(IncidentsComponentTest, AStoreThatCannotOpenIsAProblemAndTheHeldAlertsStillActivate) {
  test::TempFolder folder;
  // The data folder is a file: nothing can be made below it.
  const std::u16string notAFolder = utf8ToUtf16(folder.write("data", "x"));
  FakeIncidentsWindow window;
  IncidentsComponent incidents = window.make(true, false, notAFolder);
  incidents.takePeers(window.peers);
  incidents.startIncidentStore();
  // The store object exists as soon as opening has been started, even when the opening failed, so
  // a non-null pointer at this point does not mean that the store is usable.
  ASSERT_NE(incidents.incidentStore(), nullptr);
  // The alert fires before the window took the store's opening in: it waits for it.
  incidents.recordIncidents({firedEvent(7, 1)}, {12});
  // Activation is held back because an incident id might still be assigned. Once the opening is
  // known to have failed, the held alert is activated with an empty id and is not lost.
  EXPECT_TRUE(window.activated.empty());
  incidents.onIncidentServices();
  // Taking in the failed opening drops both the store and the service, so callers have to check
  // for null again after onIncidentServices().
  EXPECT_EQ(incidents.incidentStore(), nullptr);
  EXPECT_EQ(incidents.incidentService(), nullptr);
  ASSERT_EQ(window.problems.size(), 1u);
  EXPECT_EQ(window.problems[0].key, u"alert-incidents");
  // Compares just the fixed start of the title and leaves the reason after the colon open.
  EXPECT_TRUE(window.problems[0].title.starts_with(u"Alert incidents cannot be kept: "));
  EXPECT_EQ(window.activated, std::vector<std::u16string>{u"disk-full "});
}

// Each case writes a manifest in a given state and lets syncJobFeed() carry that state over to the
// job. A capture still under way keeps the job running with no outcome text, while one failed item
// out of two gives Incomplete and "1 of 2 evidence items complete".
TEST(IncidentsComponentTest, ACaptureJobEndsAsTheStoreShowsItsIncidentFinished) {
  struct Case {
    IncidentState state;
    std::vector<ItemState> items;
    JobStatus job;
    std::u16string_view outcome;
  };
  const Case cases[] = {
      {IncidentState::capturing, {ItemState::capturing}, JobStatus::Running, u""},
      {IncidentState::complete,
       {ItemState::complete, ItemState::complete},
       JobStatus::Completed,
       u"2 of 2 evidence items complete"},
      {IncidentState::partial,
       {ItemState::complete, ItemState::failed},
       JobStatus::Incomplete,
       u"1 of 2 evidence items complete"},
      {IncidentState::failed,
       {ItemState::failed},
       JobStatus::Failed,
       u"the capture failed - the incident's details say why"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    test::TempFolder folder;
    FakeIncidentsWindow window;
    IncidentsComponent incidents = window.make(true, false, folder.wide());
    incidents.takePeers(window.peers);
    incidents.startIncidentStore();
    incidents.onIncidentServices();
    ASSERT_NE(incidents.incidentService(), nullptr);
    // At least one request is expected, without fixing how many the component may make.
    EXPECT_GE(window.posts, 1);  // the opening told the window

    AlertOccurrence incident;
    incident.id = u"00000000000000b2";
    incident.alertName = u"Disk full";
    incident.triggered = preciseNow();
    incident.severity = AlertSeverity::error;
    incident.historyRecord = 41;
    incident.alertNumber = 3;
    incident.state = c.state;
    for (const ItemState state : c.items) {
      OccurrenceItem item;
      // Item indexes start at 1: the vector is empty for the first item, so it gets 0 + 1, and the
      // second gets 1 + 1.
      item.index = static_cast<std::uint32_t>(incident.items.size() + 1);
      item.state = state;
      incident.items.push_back(item);
    }
    // The job is tracked before the manifest exists, so tracking cannot depend on finding the
    // incident in the store. The repeated call with the same id must not add a second job.
    incidents.trackIncidentJob(incident.id, incident.alertName, false);
    incidents.trackIncidentJob(incident.id, incident.alertName, false);  // once per incident
    ASSERT_EQ(window.jobs.jobs().size(), 1u);
    ASSERT_TRUE(incidents.incidentStore()->writeManifest(incident));
    // The alert's runtime state dates its last trigger by its newest incident; another alert has none.
    EXPECT_EQ(incidents.lastIncidentTriggerOf(3), incident.triggered);
    // No manifest carries alert number 4, and the answer is then an empty optional and not a zero
    // time.
    EXPECT_EQ(incidents.lastIncidentTriggerOf(4), std::nullopt);

    // The return value tells whether the sync ended the job: false for the capturing case, true
    // for the three finished ones.
    EXPECT_EQ(incidents.syncJobFeed(), c.job != JobStatus::Running);
    EXPECT_EQ(window.jobs.jobs()[0].status, c.job);
    EXPECT_EQ(window.jobs.jobs()[0].outcome, c.outcome);

    // The new incident counts by its severity until it is acknowledged, with its alert event read.
    const int updates = window.statusStripUpdates;
    // Earlier steps may already have updated the status strip, so the test compares with the value
    // taken just before and expects exactly one more update.
    incidents.refreshIncidentCounts();
    // The four counts are ordered by severity, and an error lands in the third. This holds in all
    // four cases, so an incident counts even while it is still capturing.
    EXPECT_EQ(incidents.incidentCounts(), (std::array<std::uint64_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(window.statusStripUpdates, updates + 1);
    // Acknowledging from the incident's side also marks its alert event as read, here history
    // record 41. The counts drop to zero without another call to refreshIncidentCounts().
    incidents.acknowledgeIncidents({incident.id});
    EXPECT_EQ(incidents.incidentCounts(), (std::array<std::uint64_t, 4>{}));
    EXPECT_EQ(window.readRecords, std::vector<std::uint64_t>{41});
  }
}

TEST(IncidentsComponentTest, AnAlertEventReadAcknowledgesOnlyItsOwnIncidentsAndAllOfThemGoTogether) {
  test::TempFolder folder;
  FakeIncidentsWindow window;
  IncidentsComponent incidents = window.make(true, false, folder.wide());
  incidents.takePeers(window.peers);
  // This test uses the store without calling onIncidentServices(): with no background executor,
  // the opening is finished when this call returns.
  incidents.startIncidentStore();
  ASSERT_NE(incidents.incidentStore(), nullptr);
  // Two incidents share history record 7 and the third has record 8, so acknowledging by record 7
  // has to change exactly two of them.
  const std::pair<std::u16string, std::uint64_t> kept[] = {
      {u"00000000000000c1", 7}, {u"00000000000000c2", 7}, {u"00000000000000c3", 8}};
  for (const auto& [id, record] : kept) {
    AlertOccurrence incident;
    incident.id = id;
    incident.alertName = u"Disk full";
    incident.triggered = preciseNow();
    incident.severity = AlertSeverity::error;
    incident.historyRecord = record;
    incident.state = IncidentState::complete;
    ASSERT_TRUE(incidents.incidentStore()->writeManifest(incident));
  }
  // Zero stands for no history record, so the call must leave all three incidents unacknowledged
  // and not match anything by accident.
  incidents.acknowledgeIncidentsOfEvent(0);  // no record names no incident
  EXPECT_EQ(incidents.incidentStore()->countUnacknowledged(), (std::array<std::uint64_t, 4>{0, 0, 3, 0}));

  incidents.acknowledgeIncidentsOfEvent(7);
  // Three errors minus the two of record 7 leave one, and the next line confirms that the one left
  // is the incident of record 8.
  EXPECT_EQ(incidents.incidentStore()->countUnacknowledged(), (std::array<std::uint64_t, 4>{0, 0, 1, 0}));
  EXPECT_FALSE(incidents.incidentStore()->find(u"00000000000000c3")->acknowledged);
  // The component's own counts have to follow the store without a separate refresh, since the
  // status strip is fed by the component.
  EXPECT_EQ(incidents.incidentCounts(), (std::array<std::uint64_t, 4>{0, 0, 1, 0}));
  // In this direction the event was the starting point, so the component must not report it as
  // read again. acknowledgeIncidents() does report it, because there the incident comes first.
  EXPECT_TRUE(window.readRecords.empty()) << "the event was read already";

  // The tray's Mark All Alerts as Read acknowledges what is left, and the counts follow.
  incidents.acknowledgeAllIncidents();
  // Acknowledging everything takes no ids: the one incident left over from the step before goes
  // too, in the store and in the component's counts alike.
  EXPECT_EQ(incidents.incidentStore()->countUnacknowledged(), (std::array<std::uint64_t, 4>{}));
  EXPECT_EQ(incidents.incidentCounts(), (std::array<std::uint64_t, 4>{}));
}

}  // namespace
}  // namespace qv::app

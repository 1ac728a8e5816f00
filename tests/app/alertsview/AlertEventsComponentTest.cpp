// The Alert Events view's component with a stand-in window: this session's events listed newest first and
// opened through the alerts, marking them read, and the actions on an event's alert and incident, with
// the texts that say why an action cannot run.

#include "app/alertsview/AlertEventsComponent.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/IToolViews.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "alerts/engine/AlertEngine.h"
#include "alerts/metrics/MetricConditionResult.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alertsview/IAlertEventsHost.h"
#include "app/alertsview/IAlertRecords.h"
#include "app/alertsview/IEventIncidents.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "core/text/utf/Utf.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "ui/toolview/IToolView.h"

namespace qv::app {
namespace {

// Base for the times of the hits. The second hit comes one unit later, so the two rows can be told
// apart by time.
constexpr std::int64_t kHitTime = 133'000'000'000'000'000;

// Plays the window and every peer of the component. Most calls only leave a trace in the public
// fields. The engine, the store, the Incidents view and the answer to an edit are fields a test
// sets, and they are read anew at each call, so they may also be set after make().
class FakeAlertEventsWindow : public IAlertEventsHost,
                              public IEventIncidents,
                              public IAlertRecords,
                              public IStatusSink,
                              public IProblemSink,
                              public IStatusStrip,
                              public IToolViews,
                              public IExplorerReveal,
                              public IManageAlertsWindow {
 public:
  // With no history, the component has only the engine's session list to go by: rows have id 0,
  // and reading one event marks the whole list read.
  AlertHistory* alertHistory() const override { return nullptr; }
  AlertEngine* alertEngine() const override { return engine.get(); }
  AlertDefinitionStore* alertStore() const override { return store.get(); }
  std::uint64_t unreadAlertCount() const override { return 0; }
  void markAlertsRead() override { ++allMarkedRead; }
  void showAlertEventRecord(const AlertEvent& event) override { shownEvents.push_back(event.sequence); }
  // Gives one of three answers, chosen by editAnswer: unset is a cancelled editor, false a save
  // that was refused, true a save that worked. The outer optional says whether the user went
  // through with the edit, the inner result whether it could be stored.
  std::optional<Checked<void>> runAlertEdit(QWidget* owner, AlertDefinition& definition) override {
    editOwners.push_back(owner);
    if (!editAnswer) return std::nullopt;
    if (!*editAnswer) return Checked<void>(Refusal{u"the folder is read-only"});
    // Written into the caller's own definition, so the status text shows whether the component
    // takes the name from before or after the edit.
    definition.name = u"Disk full (edited)";
    return Checked<void>();
  }
  // Notes the request and agrees, but leaves the store alone: the stored definition stays enabled
  // after a toggle.
  bool setAlertEnabled(const std::u16string& id, bool enabled) override {
    enabledChanges.emplace_back(id, enabled);
    return true;
  }
  void reevaluateAlerts() override { ++reevaluations; }
  std::u16string& alertHistoryHealthShown() override { return healthShown; }

  Workspace* workspace() const override { return nullptr; }
  void openFiles(const IpcCommand&) override { ++filesOpened; }
  bool activateDocumentTab(std::uint32_t) override { return false; }
  void goToRange(std::uint64_t, std::uint64_t) override {}
  void focusActiveView() override {}
  void revealPathInExplorer(const std::u16string&) override {}
  bool browseArchiveInExplorer(const std::u16string&) override { return false; }

  QWidget* dialogOwner() override { return &window_; }
  void updateTrayIcon() override { ++trayUpdates; }
  void updateStatusStrip() override { ++stripUpdates; }
  void requestStatusStripRefresh() override {}

  // No panel is made here: each time the view asks for it is a refresh it wants.
  CToolPanel* toolPanel() const override {
    ++panelRefreshes;
    return nullptr;
  }
  void ensureToolPanel() override {}
  // The key arrives as a view and is stored as a string of its own, since the text behind the view
  // need not outlast the call.
  void showToolView(std::u16string_view key, bool focus) override { shownToolViews.emplace_back(key, focus); }
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}
  void exportTable(TableExportRequest) override {}

  std::u16string incidentOfEvent(std::uint64_t) const override { return {}; }
  void acknowledgeIncidentsOfEvent(std::uint64_t record) override { acknowledgedEvents.push_back(record); }
  // Returns a reference to a shared_ptr, so there has to be a member behind it even though it
  // stays null.
  const std::shared_ptr<IncidentStore>& incidentStore() const override { return incidentStore_; }
  IncidentService* incidentService() const override { return nullptr; }
  bool hasIncidentsView() const override { return incidentsView; }
  void showIncidentInView(const std::u16string& incidentId) override { shownIncidents.push_back(incidentId); }
  void showEvaluationTrace(const std::u16string& incidentId) override { traces.push_back(incidentId); }
  void openIncident(const OccurrenceSummary&) override {}

  void showManageAlerts(QWidget*, const std::u16string& alertId, const std::u16string& incidentId) override {
    manageShown.emplace_back(alertId, incidentId);
  }

  // Keeps only the latest text and flag, so a test has to look right after the action it is about.
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  void setProblem(FrameProblem, bool) override {}
  void clearProblem(const std::u16string&) override {}

  // Fills in the data folder before the address of start_ is passed on, then offers the peers and
  // has the component take them. As the component is given references to this window, the window
  // has to be declared before it and so outlive it.
  std::unique_ptr<AlertEventsComponent> make() {
    start_.paths.dataFolder = u"/data";
    auto events = std::make_unique<AlertEventsComponent>(standIn_.servicesOf(*this, &start_), *this, *this);
    PeerDirectory peers;
    peers.offer<IEventIncidents>(*this);
    peers.offer<IToolViews>(*this);
    peers.offer<IExplorerReveal>(*this);
    peers.offer<IManageAlertsWindow>(*this);
    events->takePeers(peers);
    return events;
  }

  WindowStartRequest start_;
  test::FrameServicesStandIn standIn_;
  // Null until a test makes one, which is the case of a window without the alert engine.
  std::unique_ptr<AlertEngine> engine;
  std::unique_ptr<AlertDefinitionStore> store;
  bool incidentsView = false;
  // Unset, false and true are three different answers; runAlertEdit tells what each one leads to.
  std::optional<bool> editAnswer;
  std::shared_ptr<IncidentStore> incidentStore_;

  std::u16string status;
  bool statusIsProblem = false;
  std::u16string healthShown;
  std::vector<std::uint64_t> shownEvents;
  std::vector<QWidget*> editOwners;
  std::vector<std::pair<std::u16string, bool>> enabledChanges;
  std::vector<std::pair<std::u16string, bool>> shownToolViews;
  std::vector<std::pair<std::u16string, std::u16string>> manageShown;
  std::vector<std::u16string> shownIncidents;
  std::vector<std::u16string> traces;
  std::vector<std::uint64_t> acknowledgedEvents;
  int allMarkedRead = 0;
  int reevaluations = 0;
  int filesOpened = 0;
  int trayUpdates = 0;
  int stripUpdates = 0;
  // Mutable because toolPanel(), which counts here, is const.
  mutable int panelRefreshes = 0;

 private:
  QWidget window_;
};

// A hit whose text and metric name are fixed; only the time varies, so rows made from two hits
// differ by time and sequence alone.
std::shared_ptr<const AlertMetricHit> memoryHit(std::int64_t time) {
  auto hit = std::make_shared<AlertMetricHit>();
  hit->text = u"Available memory > 1 (observed 2)";
  hit->metricName = u"Available memory";
  hit->time = time;
  return hit;
}

// Walks the session list from end to end: empty without an engine, two events after two hits, one
// opened, one that cannot be found, then marked read first by row and then all at once.
TEST(AlertEventsComponentTest, SessionEventsAreListedNewestFirstAndOpenedThroughTheAlerts) {
  FakeAlertEventsWindow window;
  const std::unique_ptr<AlertEventsComponent> events = window.make();
  EXPECT_TRUE(events->alertRows().empty()) << "without the alert engine";

  const std::vector<std::unique_ptr<IAlertAction>> actions;
  window.engine = std::make_unique<AlertEngine>(actions, 10);
  window.engine->setDefinitions({test::memoryAlert(1)});
  // Each hit must yield exactly one event, or the sequences 1 and 2 expected below would not hold.
  // The 4 comes back as the row's alertNumber.
  ASSERT_EQ(window.engine->onMetricHit(4, memoryHit(kHitTime), kHitTime, false).size(), 1u);
  ASSERT_EQ(window.engine->onMetricHit(4, memoryHit(kHitTime + 1), kHitTime + 1, false).size(), 1u);

  const std::vector<AlertRow> rows = events->alertRows();
  ASSERT_EQ(rows.size(), 2u);
  // The later hit has sequence 2 and comes first; the earlier one, sequence 1, comes second.
  EXPECT_EQ(rows[0].sequence, 2u);
  EXPECT_EQ(rows[1].sequence, 1u);
  EXPECT_EQ(rows[0].time, kHitTime + 1);
  EXPECT_EQ(rows[0].alertName, u"Memory left");
  EXPECT_EQ(rows[0].alertNumber, 4u);
  EXPECT_EQ(rows[0].id, 0u) << "no history keeps them";
  EXPECT_TRUE(rows[0].unread);
  EXPECT_TRUE(events->alertEventPreview(rows[0]).empty());

  events->goToAlertRecord(rows[1]);
  EXPECT_EQ(window.shownEvents, std::vector<std::uint64_t>{1});
  EXPECT_TRUE(window.status.empty());
  // A copy of a real row in which only the sequence is changed. The list holds 1 and 2, so 99 is
  // not found although the name, number and time all match an event: the sequence is what
  // identifies it.
  AlertRow gone = rows[0];
  gone.sequence = 99;
  events->goToAlertRecord(gone);
  // Still the one event opened before; the missing one was not passed on.
  EXPECT_EQ(window.shownEvents.size(), 1u);
  EXPECT_EQ(window.status, u"This alert is no longer in the session list.");
  EXPECT_TRUE(window.statusIsProblem);
  EXPECT_EQ(window.filesOpened, 0);

  // Without a history one event read reads the session's list; null reads every event through the alerts.
  events->markAlertEventsRead(&rows[0]);
  // The rows are fetched again because the earlier vector is a snapshot in which they are still
  // unread. Both have to be read now, though only one was passed.
  for (const AlertRow& row : events->alertRows()) EXPECT_FALSE(row.unread) << row.sequence;
  // The first request for the panel in this test, so listing and opening events did not ask for a
  // refresh.
  EXPECT_EQ(window.panelRefreshes, 1);
  EXPECT_EQ(window.trayUpdates, 1);
  EXPECT_EQ(window.stripUpdates, 1);
  EXPECT_TRUE(window.acknowledgedEvents.empty()) << "a session event has no history record";
  events->markAlertEventsRead(nullptr);
  EXPECT_EQ(window.allMarkedRead, 1);
  // Unchanged: when everything is read through the alerts, the component does not ask for the
  // panel a second time.
  EXPECT_EQ(window.panelRefreshes, 1);

  events->showAlertsView();
  ASSERT_EQ(window.shownToolViews.size(), 1u);
  EXPECT_EQ(window.shownToolViews[0], std::make_pair(std::u16string(u"alerts"), true));
}

// Runs one action per row of the table, each with something it needs left out, and expects the
// reason as a problem in the status line and nothing carried out.
TEST(AlertEventsComponentTest, AnActionThatCannotRunSaysWhy) {
  test::TempFolder folder;
  AlertRow row;
  row.sequence = 1;
  row.alertName = u"Disk full";
  // The name and number are repeated in the message for a deleted alert, where they appear as
  // "Disk full", #3.
  row.alertNumber = 3;

  struct Case {
    const char* name;
    bool store;
    AlertEventAction action;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {"no store", false, AlertEventAction::editDefinition,
       u"Alert definitions are not available here (safe mode or a linked window)."},
      {"deleted alert", true, AlertEventAction::toggleEnabled,
       u"The alert definition of this event (\"Disk full\", #3) no longer exists - it was deleted."},
      {"no incident", true, AlertEventAction::evaluationTrace,
       u"This alert event has no incident (none was kept, or the alert history is off): its evaluation trace "
       u"and evidence were not recorded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAlertEventsWindow window;
    if (c.store) {
      // Nothing is ever saved in this folder, so the store is there but has no definition with
      // number 3. That is what makes the alert count as deleted.
      window.store = std::make_unique<AlertDefinitionStore>(folder.wide("Alerts"));
      window.store->load();
    }
    const std::unique_ptr<AlertEventsComponent> events = window.make();
    // The links are worked out first and then passed to the action, as the other tests do too. In
    // all three rows they hold no alert id.
    const AlertEventLinks links = events->alertEventLinks(row);
    EXPECT_TRUE(links.alertId.empty());
    events->runAlertEventAction(row, links, c.action);
    EXPECT_EQ(window.status, c.expected) << toUtf8(window.status);
    EXPECT_TRUE(window.statusIsProblem);
    // Neither the toggle nor the trace may get through to the window once the reason has been
    // shown.
    EXPECT_TRUE(window.enabledChanges.empty());
    EXPECT_TRUE(window.traces.empty());
  }

  // The Incidents view exists only once the panel is made; the action is grayed until then.
  FakeAlertEventsWindow window;
  const std::unique_ptr<AlertEventsComponent> events = window.make();
  // Availability follows hasIncidentsView() at the time of the question: the same component
  // answers differently once the flag is set, without being made again.
  EXPECT_FALSE(events->alertEventActionAvailable(AlertEventAction::viewIncident));
  window.incidentsView = true;
  EXPECT_TRUE(events->alertEventActionAvailable(AlertEventAction::viewIncident));
  EXPECT_TRUE(events->alertEventActionAvailable(AlertEventAction::openEvidenceAsLog)) << "no store opening";
}

// Saves one definition, finds it again from an event's row, and runs each action on it in turn.
// The same links are used throughout, so what they say about the alert dates from before the first
// action.
TEST(AlertEventsComponentTest, AnEventsAlertIsEditedEnabledAndManagedThroughItsDefinition) {
  test::TempFolder folder;
  FakeAlertEventsWindow window;
  window.store = std::make_unique<AlertDefinitionStore>(folder.wide("Alerts"));
  window.store->load();
  ASSERT_TRUE(window.store->save(test::diskFullAlert(3, folder.wide("app.log"))));
  window.incidentsView = true;
  const std::unique_ptr<AlertEventsComponent> events = window.make();

  ASSERT_EQ(window.store->definitions().size(), 1u);
  // Read back from the store, which makes the comparisons below independent of how the id was
  // chosen.
  const std::u16string id = window.store->definitions().front().id;
  AlertRow row;
  // The number is all the row carries, and it is enough for the links to find the definition's id
  // and whether it is enabled.
  row.alertNumber = window.store->definitions().front().number;
  AlertEventLinks links = events->alertEventLinks(row);
  ASSERT_EQ(links.alertId, id);
  EXPECT_TRUE(links.alertEnabled);

  events->runAlertEventAction(row, links, AlertEventAction::toggleEnabled);
  ASSERT_EQ(window.enabledChanges.size(), 1u);
  // The links say the alert is enabled, so toggling asks for the opposite, false.
  EXPECT_EQ(window.enabledChanges[0], std::make_pair(id, false));
  EXPECT_EQ(window.status, u"Alert \"Disk full\" disabled");

  events->runAlertEventAction(row, links, AlertEventAction::editDefinition);
  // The editor was opened once, with the window's dialog owner as its parent.
  EXPECT_EQ(window.editOwners, std::vector<QWidget*>{window.dialogOwner()});
  EXPECT_EQ(window.reevaluations, 0) << "a cancelled edit changes nothing";
  // This sets the optional to hold false, which means a refused save; it does not empty it, which
  // would mean cancelled again.
  window.editAnswer = false;
  events->runAlertEventAction(row, links, AlertEventAction::editDefinition);
  EXPECT_EQ(window.status, u"The alert could not be saved: the folder is read-only");
  window.editAnswer = true;
  events->runAlertEventAction(row, links, AlertEventAction::editDefinition);
  // One after three edits: the cancelled and the refused one did not have the alerts evaluated
  // again, only the saved one did.
  EXPECT_EQ(window.reevaluations, 1);
  EXPECT_EQ(window.status, u"Alert \"Disk full (edited)\" saved");
  EXPECT_FALSE(window.statusIsProblem);

  // Set by hand, because the fake's incidentOfEvent() has no incident for any event.
  links.incidentId = u"i-7";
  events->runAlertEventAction(row, links, AlertEventAction::manageAlert);
  events->runAlertEventAction(row, links, AlertEventAction::showRelationships);
  // Both actions open the same window for the same alert. Managing it passes no incident even
  // though the links now have one; showing the relationships passes i-7 as well.
  EXPECT_EQ(window.manageShown,
            (std::vector<std::pair<std::u16string, std::u16string>>{{id, u""}, {id, u"i-7"}}));
  events->runAlertEventAction(row, links, AlertEventAction::viewIncident);
  events->runAlertEventAction(row, links, AlertEventAction::evaluationTrace);
  // Each action went to its own peer call, once and with the incident from the links.
  EXPECT_EQ(window.shownIncidents, std::vector<std::u16string>{u"i-7"});
  EXPECT_EQ(window.traces, std::vector<std::u16string>{u"i-7"});
}

}  // namespace
}  // namespace qv::app

// The alerts component with a fake window: which windows run the data folder's alerts and keep the icon,
// the Problems entries it keeps and withdraws, and the commands it routes.

#include "app/alerts/AlertsComponent.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "alerts/activation/ActivationStatus.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerteditor/AlertEditorContext.h"
#include "app/alerts/IAlertsHost.h"
#include "app/alertsview/IAlertEventViews.h"
#include "app/commands/CommandIds.h"
#include "app/conditionalmonitoring/IAlertActivations.h"
#include "app/conditionalmonitoring/IAlertEditorTargets.h"
#include "app/findbar/IFindQueries.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IManageAlertsWindow.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/IAlertIncidents.h"
#include "app/managealerts/IAlertCounterPicker.h"
#include "app/managealerts/IEvidenceMetricSets.h"
#include "app/monitoring/IAlertMonitoring.h"
#include "app/problems/IProblemsList.h"
#include "app/recent/IRecentEntries.h"
#include "app/series/IFollowedSeries.h"
#include "app/views/state/TabView.h"
#include "core/settings/RecentLists.h"
#include "core/settings/Settings.h"
#include "core/text/utf/Utf.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"

namespace qv::app {
namespace {

// One object answers for all the interfaces the component is given, so a test needs just this
// window and the component from make(). Overrides that return null, zero or empty describe a
// window with no workspace and no document open. The others write into the public fields below,
// which the tests fill beforehand or read afterwards.
class FakeAlertsWindow : public IAlertsHost,
                         public IAlertIncidents,
                         public IAlertEventViews,
                         public IAlertMonitoring,
                         public IAlertActivations,
                         public IAlertEditorTargets,
                         public IStatusSink,
                         public IProblemSink,
                         public ISettingsSource,
                         public IActiveViewSource,
                         public IProblemsList,
                         public IFollowedSeries,
                         public IToolViews,
                         public IFindQueries,
                         public IManageAlertsWindow,
                         public IAlertCounterPicker,
                         public IEvidenceMetricSets,
                         public IRecentEntries {
 public:
  QWidget& window() override { return window_; }
  bool windowActive() const override { return false; }
  bool exiting() const override { return false; }
  void bringToFront() override {}
  void setAttention(bool attention) override { attentions.push_back(attention); }
  bool forensicMode() const override { return false; }

  // The editor test relies on this null: with no workspace the editor context comes without a way
  // to choose a counter.
  Workspace* workspace() const override { return nullptr; }
  DocumentSession* findAnySession(std::uint32_t) const override { return nullptr; }
  std::vector<const DocumentSession*> backgroundSessions() const override { return {}; }
  std::uint64_t backgroundMonitoredCount() const override { return 0; }
  AlertEvaluator* alertEvaluator() const override { return nullptr; }
  const std::array<std::uint64_t, 4>& incidentCounts() const override { return incidentCounts_; }
  SeriesFrameState* state() const override { return nullptr; }
  FileSeriesTracker* seriesTracker() const override { return nullptr; }
  const FileSeriesTracker::Series* seriesOf(std::uint32_t) const override { return nullptr; }
  std::optional<NamePattern> seriesPatternOf(std::uint32_t) const override { return std::nullopt; }
  void detachSeries(std::uint32_t) override {}
  void forgetSeriesDocument(std::uint32_t) override {}
  DocumentSession* openBackgroundEventFile(const AlertEvent&) override { return nullptr; }
  bool activateDocumentTab(std::uint32_t) override { return false; }
  // The interface returns a reference, so one member serves as the tail state for whatever
  // document number is asked about.
  const TabView& tailStateOf(std::uint32_t) override { return tail_; }
  void goToRange(std::uint64_t, std::uint64_t) override {}
  CToolPanel* toolPanel() const override { return nullptr; }
  void ensureToolPanel() override {}
  void showToolView(std::u16string_view, bool) override {}
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}

  void addProblemsView() override {}
  bool revealPath(const std::u16string&) override { return false; }
  void updateLocalConfigProblems() override {}
  void updateFormatProblems() override {}
  void updateSourceProblems(const DocumentSession&) override {}
  void clearSourceProblems(const std::u16string&) override {}
  // Built from the same vector that setProblem and clearProblem change, so entries a test put
  // there by hand are reported too.
  std::vector<std::u16string> problemKeys() const override {
    std::vector<std::u16string> keys;
    for (const FrameProblem& problem : problems) keys.push_back(problem.key);
    return keys;
  }

  // A callable that does nothing, not an empty std::function: calling an empty one throws
  // std::bad_function_call.
  std::function<void()> historyChangedPoster() override {
    return [] {};
  }

  void updateTrayIcon() override {}
  void redrawTabStrips() override {}
  bool monitoringPaused() const override { return false; }
  std::uint64_t monitoredFileCount() const override { return 0; }
  // True for every id, so a command found grayed in the routing test was not refused here.
  bool commandAvailable(std::uint32_t) const override { return true; }
  void dispatchCommand(std::uint16_t) override {}
  void confirmClose(bool) override {}

  void startIncidentStore() override {}
  void recordIncidents(const std::vector<AlertEvent>&, const std::vector<std::uint64_t>&) override {}
  bool showNotifiedIncident(std::uint64_t) override { return false; }
  void acknowledgeAllIncidents() override { ++incidentAcknowledgements; }
  void loadMonitoring() override {}
  std::vector<AlertDefinition> runningAlertDefinitions() override { return {}; }
  bool alertActiveNow(const AlertDefinition&) override { return true; }
  std::optional<ActivationStatus> alertActivation(std::u16string_view, std::int64_t) override {
    return std::nullopt;
  }
  std::u16string alertActivationText(std::u16string_view) override { return {}; }
  std::vector<AlertRuntimeStatus> alertRuntimeStatuses() override { return {}; }
  void openMonitoredSources() override {}
  void startMetricAlerts() override {}
  void addMonitoringTargets(AlertEditorContext&) override {}
  void showManageAlerts(QWidget*, const std::u16string&, const std::u16string&) override {
    ++manageAlertsShown;
  }
  std::u16string selectionPrefill(std::uint32_t, std::uint64_t) override { return {}; }
  std::optional<MetricDefinition> pickCounterForAlert(QWidget*) override { return std::nullopt; }
  std::vector<MetricSet> evidenceMetricSets() override { return metricSets; }
  std::optional<FindSettings> openQuery() const override { return std::nullopt; }
  std::optional<FindSettings> openQueryOf(std::uint32_t) const override { return std::nullopt; }
  std::u16string mainPipeName() const override { return {}; }
  // The folder is noted before the empty answer, which stands for a cancelled dialog. A test can
  // thus check where the dialog would have started although no file is ever chosen.
  std::optional<std::u16string> chooseFileToOpen(QWidget*, const std::u16string& folder) override {
    openDialogFolders.push_back(folder);
    return std::nullopt;
  }
  void rememberRecentFile(const std::u16string&) override {}
  // Hands out the public field itself, so folders a test adds after make() are seen by the
  // component at its next call.
  RecentList& recentFolders() override { return folders; }
  void scheduleRecentListSave(std::int64_t) override {}
  bool saveRecentList(bool) override { return true; }

  std::vector<AlertRow> alertRows() const override { return {}; }
  void goToAlertRecord(const AlertRow&) override {}
  void refreshAlertViews() override { ++viewRefreshes; }
  void showAlertsView() override { ++alertsViewsShown; }

  void setStatus(const std::u16string& text, bool) override { status = text; }
  // Keeps at most one entry per key. With "rule|7" listed under the title "old", a call with
  // onlyIfAbsent false replaces that entry in its place, while true leaves "old" standing. A key
  // not yet listed is appended in both cases.
  void setProblem(FrameProblem problem, bool onlyIfAbsent) override {
    const auto listed = std::find_if(problems.begin(), problems.end(),
                                     [&](const FrameProblem& entry) { return entry.key == problem.key; });
    // The search above holds the problem by reference and compares its key, so the problem may be
    // moved from only now that the search is over.
    if (listed == problems.end())
      problems.push_back(std::move(problem));
    else if (!onlyIfAbsent)
      *listed = std::move(problem);
  }
  // The key is noted even when no entry carries it, so cleared tells what was asked for and
  // problems what is left.
  void clearProblem(const std::u16string& key) override {
    cleared.push_back(key);
    std::erase_if(problems, [&](const FrameProblem& entry) { return entry.key == key; });
  }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override { ++settingsSaves; }
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }

  // Builds the component as a window of the given role and connects it to this fake. The component
  // is handed references to the window and the address of start_, so each test declares the window
  // first: locals are destroyed in reverse order, and the component goes before what it refers to.
  std::unique_ptr<AlertsComponent> make(WindowRole role) {
    auto alerts =
        std::make_unique<AlertsComponent>(standIn_.servicesOf(*this, &start_), role, *this, *this, *this);
    // The directory is a local that ends with this function, so the component has to fetch its
    // peers during takePeers, and every offer has to come before that call.
    PeerDirectory peers;
    // The interface is spelled out at each offer because the same object is offered under many of
    // them.
    peers.offer<IAlertIncidents>(*this);
    peers.offer<IAlertEventViews>(*this);
    peers.offer<IAlertMonitoring>(*this);
    peers.offer<IFollowedSeries>(*this);
    peers.offer<IToolViews>(*this);
    peers.offer<IFindQueries>(*this);
    peers.offer<IManageAlertsWindow>(*this);
    peers.offer<IAlertCounterPicker>(*this);
    peers.offer<IEvidenceMetricSets>(*this);
    peers.offer<IRecentEntries>(*this);
    peers.offer<IAlertEditorTargets>(*this);
    alerts->takePeers(peers);
    return alerts;
  }

  std::u16string status;
  // Tests also push entries here directly, to stand for problems reported before the component
  // existed.
  std::vector<FrameProblem> problems;
  std::vector<std::u16string> cleared;
  // Keeps each value in the order of the calls, so a test can check both how often attention was
  // set and to what.
  std::vector<bool> attentions;
  // The braces set all four counts to zero; the tests leave them so, which means no incidents are
  // waiting.
  std::array<std::uint64_t, 4> incidentCounts_{};
  int incidentAcknowledgements = 0;
  int viewRefreshes = 0;
  int alertsViewsShown = 0;
  int manageAlertsShown = 0;
  std::vector<MetricSet> metricSets;
  RecentList folders{10};
  std::vector<std::u16string> openDialogFolders;
  int settingsSaves = 0;

 private:
  // Qt ends the program when a QWidget is made before the QApplication, so the test program must
  // have one before a test creates this fake.
  QWidget window_;
  TabView tail_;
  Settings settings_;
  WindowStartRequest start_;
  test::FrameServicesStandIn standIn_;
};

// Returns a pointer into the vector that was passed, or null if no entry has the key. The pointer
// holds only until that vector changes, so the tests just compare it with null on the spot.
const FrameProblem* findProblem(const std::vector<FrameProblem>& problems, std::u16string_view key) {
  const auto found = std::find_if(problems.begin(), problems.end(),
                                  [&](const FrameProblem& problem) { return problem.key == key; });
  return found == problems.end() ? nullptr : &*found;
}

// Stores one alert on disk, then opens that folder under each role. The store lists the alert in
// all three, but alertDefinitions(), the ones this window runs, is empty for the linked window: 1,
// 1 and 0. Loading the store and running its alerts are thus separate things.
TEST(AlertsComponentTest, OnlyAMainOrStandaloneWindowRunsTheStoredAlertsAndKeepsTheIcon) {
  struct Case {
    WindowRole role;
    std::size_t running;
    bool icon;
  };
  const Case cases[] = {
      {WindowRole::Main, 1, true},
      {WindowRole::Standalone, 1, true},
      {WindowRole::Linked, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.role));
    // Made anew in each round, as is the window, so no role sees files or state left by the one
    // before.
    test::TempFolder folder;
    {
      // This store lives only in the inner block. It is gone before the component opens the
      // folder, so the definition found later was read from disk.
      AlertDefinitionStore store(folder.wide("Alerts"));
      store.load();
      // Without a saved alert the counts below would say nothing about the role, so a failed save
      // ends the test.
      ASSERT_TRUE(store.save(test::diskFullAlert(1, folder.wide("app.log"))));
    }
    FakeAlertsWindow window;
    const std::unique_ptr<AlertsComponent> alerts = window.make(c.role);
    alerts->loadAlertStore(folder.wide("Alerts"));
    // The next line goes through this pointer, so null has to stop the test here.
    ASSERT_NE(alerts->alertStore(), nullptr);
    EXPECT_EQ(alerts->alertStore()->definitions().size(), 1u);
    EXPECT_EQ(alerts->alertDefinitions().size(), c.running);
    EXPECT_EQ(alerts->keepsTrayIcon(), c.icon);
    // A linked window that becomes the main one keeps the icon from then on.
    alerts->setWindowRole(WindowRole::Main);
    // Checked for all three rows: the main and standalone windows, which had the icon already,
    // must not lose it by the change of role.
    EXPECT_TRUE(alerts->keepsTrayIcon());
  }
}

// The problems are listed before the component is made, then the store is loaded and the rule
// problems refreshed. That leaves three fates to check: a stale rule entry goes, an entry of
// another kind stays, and the broken file gains an entry that lasts as long as the store lists it.
TEST(AlertsComponentTest, AnUnreadableAlertFileIsAProblemUntilItGoesAndStaleRuleProblemsAreWithdrawn) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("Alerts"));
  // An unquoted word after the brace is not valid JSON, so the file cannot be parsed. The returned
  // path is kept to delete the file later.
  const std::string broken = folder.write("Alerts/broken.vnkalert.json", "{ not json");
  FakeAlertsWindow window;
  // Left from rules that ran before; only the alerts' own keys are theirs to withdraw.
  window.problems.push_back(FrameProblem{u"rule|7", u"old", std::u16string()});
  window.problems.push_back(FrameProblem{u"source|1", u"unrelated", std::u16string()});
  const std::unique_ptr<AlertsComponent> alerts = window.make(WindowRole::Main);
  alerts->loadAlertStore(folder.wide("Alerts"));
  alerts->refreshAlertRuleProblems();

  EXPECT_EQ(findProblem(window.problems, u"rule|7"), nullptr);
  EXPECT_NE(findProblem(window.problems, u"source|1"), nullptr);
  // Keyed by the file as the store lists it.
  const auto unreadableEntry =
      std::find_if(window.problems.begin(), window.problems.end(), [](const FrameProblem& problem) {
        // Only the two ends of the key are compared, since the part between them depends on the
        // temporary folder.
        return problem.key.starts_with(u"alertdef|file|") && problem.key.ends_with(u"broken.vnkalert.json");
      });
  const FrameProblem* unreadable = unreadableEntry == window.problems.end() ? nullptr : &*unreadableEntry;
  ASSERT_NE(unreadable, nullptr);
  // A copy, because the refresh below erases the entry and would leave the pointer dangling.
  const std::u16string key = unreadable->key;
  EXPECT_TRUE(unreadable->title.starts_with(u"An alert cannot be read and is not evaluated: "))
      << utf16ToUtf8(unreadable->title);

  // Once the file is mended the entry goes with the next refresh.
  std::filesystem::remove(broken);
  // Deleting the file does not by itself change what the store has read. It has to load again
  // first, so that the refresh finds the file no longer listed.
  alerts->alertStore()->load();
  alerts->refreshAlertDefinitionProblems();
  EXPECT_EQ(findProblem(window.problems, key), nullptr);
}

// Follows a metric set from evidenceMetricSets() into the context the editor is opened with, id
// and name unchanged.
TEST(AlertsComponentTest, TheEditorOffersManageAlertsMetricSetsAndACounterOnlyWhereCountersAreRead) {
  FakeAlertsWindow window;
  MetricSet disk;
  disk.id = u"set-1";
  disk.name = u"Disk";
  window.metricSets = {disk};
  const std::unique_ptr<AlertsComponent> alerts = window.make(WindowRole::Main);
  const AlertEditorContext context = alerts->manageEditorContext();
  // Stops the test on any other size, as indexing an empty vector is undefined.
  ASSERT_EQ(context.metricSets.size(), 1u);
  EXPECT_EQ(context.metricSets[0].id, u"set-1");
  EXPECT_EQ(context.metricSets[0].name, u"Disk");
  EXPECT_FALSE(context.chooseCounter) << "no workspace, no counters to pick";
}

// The fake's dialog is always cancelled, so both calls return false and no alert is made. What is
// compared is the folder each call proposed: empty while the recent list is empty, then the newest
// of the two added.
TEST(AlertsComponentTest, AnAlertOnAChosenFileStartsTheOpenDialogInTheLastFolderOpened) {
  FakeAlertsWindow window;
  const std::unique_ptr<AlertsComponent> alerts = window.make(WindowRole::Main);
  EXPECT_FALSE(alerts->addAlertFromManage(nullptr, false)) << "the dialog was cancelled";
  window.folders.add(u"/logs/older", 1);
  // Added last and with the larger number, so it is the newest by either measure.
  window.folders.add(u"/logs/newest", 2);
  EXPECT_FALSE(alerts->addAlertFromManage(nullptr, false));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(window.openDialogFolders, (std::vector<std::u16string>{u"", u"/logs/newest"}));
}

// Asks the table three separate things about a command: whether its state is enabled, whether it
// is available, and what happens when it runs. The fake's counters show that a run reached the
// right peer.
TEST(AlertsComponentTest, RoutesItsCommandsThroughTheTable) {
  FakeAlertsWindow window;
  const std::unique_ptr<AlertsComponent> alerts = window.make(WindowRole::Main);
  CommandTable table;
  alerts->registerCommands(table);

  // Without a tab Next and Previous Alert are grayed, yet a key still reaches them (they say why).
  for (const std::uint16_t id : {cmd::kNextAlert, cmd::kPreviousAlert}) {
    EXPECT_FALSE(table.state(id)->enabled);
    EXPECT_TRUE(*table.available(id));
  }
  // Nothing unread: Mark All Alerts as Read is grayed and not carried out from elsewhere.
  EXPECT_FALSE(table.state(cmd::kMarkAlertsRead)->enabled);
  // The star matters: without it the check would ask whether the table has an answer at all, not
  // what the answer is.
  EXPECT_FALSE(*table.available(cmd::kMarkAlertsRead));

  EXPECT_TRUE(table.run(cmd::kShowAlerts));
  EXPECT_EQ(window.alertsViewsShown, 1);
  // Add Alert wants a log in front; Manage Alerts runs once the store is there.
  EXPECT_FALSE(table.state(cmd::kAddAlert)->enabled);
  // No store was loaded in this test, hence the grayed state. The run that follows still reaches
  // showManageAlerts, so run() does not look at the state first.
  EXPECT_FALSE(table.state(cmd::kManageAlerts)->enabled);
  EXPECT_TRUE(table.run(cmd::kManageAlerts));
  EXPECT_EQ(window.manageAlertsShown, 1);
  // Found unavailable above, yet a direct run is carried out: the incidents are acknowledged,
  // attention is withdrawn and the views are refreshed, once each.
  EXPECT_TRUE(table.run(cmd::kMarkAlertsRead));
  EXPECT_EQ(window.incidentAcknowledgements, 1);
  // The braces make a list with the single element false, so exactly one call with that value is
  // expected.
  EXPECT_EQ(window.attentions, std::vector<bool>{false});
  EXPECT_EQ(window.viewRefreshes, 1);
}

}  // namespace
}  // namespace qv::app

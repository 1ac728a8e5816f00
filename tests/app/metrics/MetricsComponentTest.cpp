// The metrics component with a stand-in window: the menus' metric commands through the command table,
// and the METRICS panel's own list as the settings keep it.

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/eventtab/ISelectedEvent.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/metrics/IMetricSearches.h"
#include "app/metrics/IMetricsHost.h"
#include "app/metrics/MetricsComponent.h"
#include "app/session/IWorkspaceSaves.h"
#include "app/status/IWindowTitle.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "support/metrics/FakeMetricProvider.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

// Stands in for the host, the window title and the four peers the component takes, all in one
// object. It has no workspace, no tool panel and no record time, and most calls do nothing;
// showToolView is the one that leaves a trace.
class FakeMetricsHost : public IMetricsHost,
                        public IWindowTitle,
                        public IWorkspaceSaves,
                        public IMetricSearches,
                        public IToolViews,
                        public ISelectedEvent {
 public:
  // Without a workspace there is no active Metrics View, which the tests of view commands and of
  // 40652 build on.
  Workspace* workspace() const override { return nullptr; }
  CWorkspaceView* workspaceView() const override { return nullptr; }
  CToolPanel* toolPanel() const override { return nullptr; }
  QWidget& window() override { return widget; }
  bool exiting() const override { return false; }
  bool safeMode() const override { return true; }
  std::u16string dataFolder() const override { return {}; }
  void splitActiveView(bool) override {}
  void refreshWorkspaceView() override {}
  void onViewActivated(std::uint32_t) override {}
  void ensureToolPanel() override {}
  // Keeps the key, so a test can tell which tool view was asked for.
  void showToolView(std::u16string_view key, bool) override { shownTools.emplace_back(key); }
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t, std::uint64_t) override {}
  void dispatchCommand(std::uint16_t) override {}
  void updateWindowTitle() override {}
  void scheduleWorkspaceSave() override {}
  // Neither the caret nor the selected event offers a time, so a command that needs one has to
  // come out disabled.
  RecordTime caretRecordTime() override { return {}; }
  std::optional<RecordTime> selectedEventTime() override { return std::nullopt; }
  EventRecordDetails selectedEventDetails() override { return {}; }
  void showSearchRequest(const SearchRequest&, const std::u16string&) override {}

  QWidget widget;
  std::vector<std::u16string> shownTools;
};

// Records what the component reports to its window. Saves and strip updates are counted rather
// than carried out, so a test can tell one change from a repeated command that changes nothing.
class MetricsFakeWindow : public IStatusSink,
                          public IActiveViewSource,
                          public ISettingsSource,
                          public ITaskExecutors,
                          public IStatusStrip {
 public:
  void setStatus(const std::u16string& text, bool) override { statuses.push_back(text); }
  void updateStatusStrip() override { ++statusStripUpdates; }
  void requestStatusStripRefresh() override {}
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }
  const Settings& settings() const override { return settings_; }
  // The component changes the settings through this reference, and the tests then read the same
  // object back.
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override { ++saves; }
  // No executor is offered, so these tests have to do without background work.
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  std::vector<std::u16string> statuses;
  int saves = 0;
  int statusStripUpdates = 0;

 private:
  // The fixture is built anew for each test, so the settings start at their defaults. The counter
  // names test relies on this when it expects 40687 to be checked at first.
  Settings settings_;
};

class MetricsComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The same host_ is offered for each of the four interfaces, so a call through any of them
    // lands in one object.
    metrics_.takePeers(test::offeredPeers<IWorkspaceSaves, IMetricSearches, IToolViews, ISelectedEvent>(
        host_, host_, host_, host_));
    metrics_.registerCommands(table_);
  }

  FakeMetricsHost host_;
  MetricsFakeWindow window_;
  test::FrameServicesStandIn standIn_;
  // Members are built in the order they are declared, and the component takes references to host_,
  // window_ and standIn_, so it must come after them. They are destroyed in reverse: table_ with
  // its routes goes first, then the component, then the objects it refers to.
  MetricsComponent metrics_{standIn_.servicesOf(window_), host_, WindowRole::Main, host_};
  CommandTable table_;
};

TEST_F(MetricsComponentTest, TheMenusMetricCommandsAreRoutedAndAViewsOwnAreLeftToTheWindow) {
  for (const std::uint16_t id : {40648, 40649, 40650, 40651, 40652, 40676, 40681, 40687, 40688, 40689}) {
    EXPECT_TRUE(table_.routes(id)) << id;
    EXPECT_EQ(table_.available(id), true) << id;
  }
  // A Metrics View's commands share ids with other tabs (Copy, Go Live) or act on the active chart only.
  for (const std::uint16_t id : {std::uint16_t(cmd::kCopy), std::uint16_t(40653), std::uint16_t(40663),
                                 std::uint16_t(40675), std::uint16_t(40742)})
    EXPECT_FALSE(table_.routes(id)) << id;
  // Without an active Metrics View a view command is not carried out.
  EXPECT_FALSE(metrics_.onMetricsCommand(40663));
  // Show Metrics Around needs a record's time: no tab, no command.
  EXPECT_FALSE(table_.state(40652)->enabled);
  // 40681 needs neither an open tab nor a record's time, so it is enabled even in this bare
  // window.
  EXPECT_TRUE(table_.state(40681)->enabled);
}

TEST_F(MetricsComponentTest, CounterNamesAreCheckedAsSetAndAChangeIsSavedAndShown) {
  EXPECT_TRUE(table_.state(40687)->checked);
  // The marks of 40687 and 40688 exclude each other. Running 40688 stores mode 1 and moves the
  // mark, with one save, one strip update and one status text.
  ASSERT_TRUE(table_.run(40688));
  EXPECT_EQ(window_.settings().metrics.counterNames, 1);
  EXPECT_FALSE(table_.state(40687)->checked);
  EXPECT_TRUE(table_.state(40688)->checked);
  EXPECT_EQ(window_.saves, 1);
  EXPECT_EQ(window_.statusStripUpdates, 1);
  ASSERT_EQ(window_.statuses.size(), 1u);
  EXPECT_EQ(window_.statuses.back(), u"Counter names in English.");
  // The mode in force again: nothing to save or say.
  ASSERT_TRUE(table_.run(40688));
  EXPECT_EQ(window_.saves, 1);
  EXPECT_EQ(window_.statuses.size(), 1u);
}

TEST_F(MetricsComponentTest, ThePanelsOwnListIsKeptOnceAMetricAndCappedAtAListsSize) {
  std::vector<MetricDefinition> list;
  // Makes three metrics more than a list may hold, each with its own pair of letters. For example,
  // i = 0 and i = 26 both give "Counter A" but differ in the second argument, "a" and "b".
  for (std::size_t i = 0; i < kMaxMetricsPerList + 3; ++i)
    list.push_back(test::fakeMetric(u"Counter " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)),
                                    std::u16string(1, static_cast<char16_t>(u'a' + i / 26))));
  metrics_.setPanelMetrics(list, 5500);
  // The interval is given in milliseconds and kept in whole seconds: 5500 becomes 5, and the rest
  // is dropped.
  EXPECT_EQ(window_.settings().metrics.interval, 5u);
  // The list and the interval go into the settings with a single save.
  EXPECT_EQ(window_.saves, 1);
  const std::vector<MetricDefinition> kept = metrics_.panelMetrics();
  // The list is cut at its end: the first kMaxMetricsPerList metrics stay in their order and the
  // last three are dropped.
  ASSERT_EQ(kept.size(), kMaxMetricsPerList);
  EXPECT_EQ(kept.front().key, list.front().key);
  EXPECT_EQ(kept.back().key, list[kMaxMetricsPerList - 1].key);

  // A key the settings hold twice is one metric; an interval under a second is one second.
  metrics_.setPanelMetrics({list[0], list[1], list[0]}, 200);
  EXPECT_EQ(window_.settings().metrics.interval, 1u);
  // The first list[0] keeps its place and the later one is dropped, which leaves list[1] second.
  ASSERT_EQ(metrics_.panelMetrics().size(), 2u);
  EXPECT_EQ(metrics_.panelMetrics()[1].key, list[1].key);

  // The panel's list in a Metrics View, with the list empty, shows the panel instead of an empty view.
  metrics_.setPanelMetrics({}, 1000);
  ASSERT_TRUE(table_.run(40676));
  // The vector holds exactly one key, so the panel was asked for once and by no earlier step of
  // this test.
  EXPECT_EQ(host_.shownTools, std::vector<std::u16string>{u"metrics"});
}

}  // namespace
}  // namespace qv::app

// The bottom tool panel with a stand-in window: the panel made once with its views in their order, the
// panel's commands and their menu states, and the Record pane's waiting refresh.

#include "app/toolpanel/ToolPanelComponent.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/copy/IViewerCopy.h"
#include "app/docexport/IDocumentExports.h"
#include "app/eventtab/ISelectedEvent.h"
#include "app/fieldactions/IFieldMenus.h"
#include "app/formats/IDocumentFormats.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/timers/ManualTimerClock.h"
#include "app/jobsview/IJobsPanelView.h"
#include "app/metrics/IMetricsPanels.h"
#include "app/output/IOutputViews.h"
#include "app/problems/IProblemsList.h"
#include "app/searches/ISearchPanelViews.h"
#include "app/toolpanel/CCenterPane.h"
#include "app/toolpanel/IMonitoredFiles.h"
#include "app/toolpanel/IPanelTerminals.h"
#include "app/toolpanel/IToolPanelHost.h"
#include "app/toolpanel/IToolViewMaker.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/render/RenderContext.h"
#include "app/views/state/TabView.h"
#include "app/views/system/CSystemView.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "support/window/FrameServicesStandIn.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolview/IToolView.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// A view of another feature, known by its key only.
class StandInView : public IToolView {
 public:
  explicit StandInView(std::u16string key) : key_(std::move(key)) {}
  std::u16string_view toolKey() const override { return key_; }
  std::u16string title() const override { return key_; }
  std::u16string description() const override { return {}; }
  std::u16string badge() const override { return {}; }
  QWidget* createWindow(QWidget* parent) override {
    widget_ = new QWidget(parent);
    return widget_;
  }
  QWidget* window() const override { return widget_; }
  std::vector<HeaderAction> headerActions() const override { return {}; }
  void runHeaderAction(std::int32_t) override {}
  void applyTheme() override {}
  void focus() override {}
  void setActive(bool) override {}

 private:
  std::u16string key_;
  QWidget* widget_ = nullptr;
};

class FakePanelWindow : public IToolPanelHost,
                        public IActiveViewSource,
                        public ISettingsSource,
                        public IOutputViews,
                        public IProblemsList,
                        public IMetricsPanels,
                        public IFieldMenus,
                        public IDocumentExports,
                        public IDocumentFormats,
                        public IViewerCopy,
                        public IInspectorRefresh,
                        public ISearchPanelViews,
                        public IJobsPanelView,
                        public IPanelTerminals,
                        public IMonitoredFiles,
                        public ISelectedEvent {
 public:
  CCenterPane* centerPane() const override { return center.get(); }
  RenderContext* renderContext() const override { return render.get(); }
  Workspace* workspace() const override { return &workspace_; }
  QObject* window() override { return &owner; }
  void addSearchViews() override { add(u"search"); }
  void addOutputView() override { add(u"output"); }
  void updateSourceProblems(const DocumentSession&) override {}
  void clearSourceProblems(const std::u16string&) override {}
  std::vector<std::u16string> problemKeys() const override { return {}; }
  void addProblemsView() override { add(u"problems"); }
  void updateLocalConfigProblems() override {}
  void updateFormatProblems() override {}
  bool revealPath(const std::u16string&) override { return true; }
  void addMetricsPanel() override { add(u"metrics"); }
  void addJobsView() override { add(u"jobs"); }
  void addTerminalView() override { add(u"terminal"); }
  std::uint64_t runningTerminalCount() const override { return 2; }
  std::uint64_t backgroundMonitoredCount() const override { return 3; }
  SystemInternals systemInternals() override {
    SystemInternals internals;
    internals.runningJobs = 1;
    return internals;
  }
  const TabView* knownTailState(std::uint32_t) const override { return nullptr; }
  TabView& tailStateOf(std::uint32_t viewId) override { return tails[viewId]; }
  void storeTailState(std::uint32_t) override {}
  CurrentPosition currentPosition() override { return {}; }
  std::shared_ptr<const CurrentRecord> currentRecord() override { return nullptr; }
  EventRecordDetails selectedEventDetails() override { return {}; }
  std::optional<RecordTime> selectedEventTime() override { return std::nullopt; }
  void describeRecordSource() override { asked.push_back(u"record source"); }
  void wireRecordPaneActions(CLineView&) override { asked.push_back(u"record actions"); }
  void wireInspectorFieldActions(CInspectorView&) override {}
  void copyViewSelection(bool) override {}
  void showFormatMenu(QPoint) override {}
  void documentFormatChanged(std::uint32_t) override {}
  void showExport(std::uint8_t kind, const DocumentExportPart* given) override {
    exports.push_back(given == nullptr ? kind : -1);
  }
  void focusActiveView() override { asked.push_back(u"focus viewer"); }
  void refreshViewsOfDocument(std::uint32_t) override {}
  void runCommand(std::uint16_t) override {}
  void refreshActiveViewState() override { asked.push_back(u"inspector state"); }
  void scheduleInspectorRefresh() override {}

  ViewState* activeView() const override { return active; }
  DocumentSession* activeDocument() const override { return nullptr; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override { ++saves; }

  // Each feature adds its own view to the panel, as the window's do.
  void add(std::u16string key) {
    asked.push_back(key);
    if (panelOf) panelOf()->addView(std::make_unique<StandInView>(std::move(key)));
  }

  std::function<CToolPanel*()> panelOf;
  ViewState* active = nullptr;
  std::unique_ptr<CCenterPane> center;
  std::unique_ptr<RenderContext> render = RenderContext::create().value();
  QObject owner;
  std::map<std::uint32_t, TabView> tails;
  std::vector<std::u16string> asked;
  Settings settings_;
  int saves = 0;
  std::vector<int> exports;  // the part each Export... proposed; -1 for a part given

 private:
  TaskExecutor first_{1, false};
  TaskExecutor second_{1, false};
  mutable Workspace workspace_{settings_, first_, second_, {}};
};

// A feature that offers the panel a view of its own.
class StandInViewMaker final : public IToolViewMaker {
 public:
  StandInViewMaker(std::u16string key, std::vector<std::u16string>& asked)
      : key_(std::move(key)), asked_(asked) {}
  std::unique_ptr<IToolView> makeToolView() override {
    asked_.push_back(key_);
    return std::make_unique<StandInView>(key_);
  }

 private:
  std::u16string key_;
  std::vector<std::u16string>& asked_;
};

class ToolPanelComponentTest : public ::testing::Test {
 protected:
  ToolPanelComponentTest() {
    window_.panelOf = [this] { return panel_.toolPanel(); };
    peers_.offer<IFieldMenus>(window_);
    peers_.offer<IDocumentExports>(window_);
    peers_.offer<IDocumentFormats>(window_);
    // Offered in the order the window makes them: their views follow the Jobs view in that order. The
    // evidence, made with the window's panes, offers its view after the handover.
    peers_.offer<IToolViewMaker>(alertsMaker_);
    peers_.offer<IToolViewMaker>(incidentsMaker_);
    peers_.offer<IViewerCopy>(window_);
    peers_.offer<IInspectorRefresh>(window_);
    peers_.offer<ISearchPanelViews>(window_);
    peers_.offer<IOutputViews>(window_);
    peers_.offer<IJobsPanelView>(window_);
    peers_.offer<IPanelTerminals>(window_);
    peers_.offer<IMonitoredFiles>(window_);
    peers_.offer<ISelectedEvent>(window_);
    peers_.offer<IMetricsPanels>(window_);
    panel_.takePeers(peers_);
    peers_.offer<IToolViewMaker>(evidenceMaker_);
    panel_.registerCommands(table_);
  }

  ManualTimerClock clock_;  // before the component: its timer runs on it
  FakePanelWindow window_;
  StandInViewMaker alertsMaker_{u"alerts", window_.asked};
  StandInViewMaker incidentsMaker_{u"incidents", window_.asked};
  StandInViewMaker evidenceMaker_{u"evidence", window_.asked};
  PeerDirectory peers_;
  test::FrameServicesStandIn standIn_;
  ToolPanelComponent panel_{standIn_.servicesOf(window_), window_, window_};
  CommandTable table_;
};

TEST_F(ToolPanelComponentTest, ThePanelIsMadeOnceWithItsViewsInTheirOrder) {
  panel_.ensureToolPanel();  // no centre pane yet
  EXPECT_EQ(panel_.toolPanel(), nullptr);

  window_.center = std::make_unique<CCenterPane>();
  window_.settings_.bottomPanel.tab = u"problems";
  panel_.ensureToolPanel();
  CToolPanel* panel = panel_.toolPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel_.lineView(), nullptr);
  const std::vector<std::u16string> order = {u"record actions", u"search",  u"output", u"problems",
                                             u"metrics",        u"jobs",    u"alerts", u"incidents",
                                             u"evidence",       u"terminal"};
  EXPECT_EQ(window_.asked, order);
  // The Record view first, the System view last.
  ASSERT_EQ(panel->viewCount(), 11u);
  EXPECT_EQ(panel->viewAt(0)->toolKey(), u"line");
  EXPECT_EQ(panel->viewAt(10)->toolKey(), u"system");
  EXPECT_EQ(panel->currentKey(), u"problems");
  // The System view counts the window's jobs with the terminals and the monitored files of its peers.
  auto* system = dynamic_cast<CSystemView*>(panel->viewAt(10));
  ASSERT_NE(system, nullptr);
  const SystemInternals internals = system->internalsCallback();
  EXPECT_EQ(internals.runningJobs, 1u);
  EXPECT_EQ(internals.runningTerminals, 2u);
  EXPECT_EQ(internals.monitoredFiles, 3u);

  panel_.ensureToolPanel();
  EXPECT_EQ(panel_.toolPanel(), panel);
  EXPECT_EQ(panel->viewCount(), 11u);
}

TEST_F(ToolPanelComponentTest, TheRecordPanesExportProposesTheCurrentLine) {
  window_.center = std::make_unique<CCenterPane>();
  panel_.ensureToolPanel();
  ASSERT_NE(panel_.lineView(), nullptr);
  panel_.lineView()->runHeaderAction(4);  // its Export... button
  EXPECT_EQ(window_.exports, std::vector<int>{1});
}

TEST_F(ToolPanelComponentTest, ThePanelsCommandsShowFoldAndMaximizeItWithTheirChecks) {
  window_.center = std::make_unique<CCenterPane>();
  const Settings::BottomPanel& settings = window_.settings_.bottomPanel;
  const auto checked = [this](std::uint16_t id) { return table_.state(id)->checked; };
  ASSERT_FALSE(settings.visible);

  ASSERT_TRUE(table_.run(cmd::kBottomPanel));
  EXPECT_TRUE(settings.visible);
  EXPECT_TRUE(checked(cmd::kBottomPanel));
  EXPECT_GT(window_.saves, 0);
  ASSERT_NE(panel_.toolPanel(), nullptr);

  ASSERT_TRUE(table_.run(40325));  // Maximize Bottom Panel
  EXPECT_TRUE(panel_.toolPanelMaximized());
  EXPECT_TRUE(checked(40325));
  EXPECT_TRUE(window_.center->panelState().maximized);

  // A folded panel is never maximized at the same time; the viewer takes the focus.
  ASSERT_TRUE(table_.run(40353));  // Collapse Bottom Panel
  EXPECT_TRUE(checked(40353));
  EXPECT_FALSE(checked(40325));
  EXPECT_TRUE(window_.center->panelState().collapsed);
  EXPECT_EQ(window_.asked.back(), u"focus viewer");

  // A view's command unfolds the panel on that view.
  ASSERT_TRUE(table_.run(cmd::kShowProblems));
  EXPECT_FALSE(settings.collapsed);
  EXPECT_EQ(panel_.toolPanel()->currentKey(), u"problems");

  ASSERT_TRUE(table_.run(cmd::kBottomPanel));
  EXPECT_FALSE(settings.visible);
  EXPECT_FALSE(checked(cmd::kBottomPanel));
  EXPECT_FALSE(panel_.toolPanelMaximized());
}

TEST_F(ToolPanelComponentTest, TheCommandsOfOtherPanelsThatThePanelCarriesReachTheirOwners) {
  struct Case {
    std::uint16_t id;
    std::u16string asked;
  };
  const Case cases[] = {
      {40303, u"focus viewer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(ToolPanelComponent::isPanelCommand(c.id));
    EXPECT_FALSE(table_.routes(c.id));  // their owners keep their menu states
    window_.asked.clear();
    EXPECT_TRUE(panel_.dispatchPanelCommand(c.id));
    EXPECT_EQ(window_.asked, std::vector<std::u16string>{c.asked});
  }
  // The Inspector's and the terminal's commands are their own components'.
  for (const std::uint16_t id : {std::uint16_t{40302}, std::uint16_t{cmd::kInspector}, std::uint16_t{40301},
                                 std::uint16_t{cmd::kNewTerminal}}) {
    EXPECT_FALSE(ToolPanelComponent::isPanelCommand(id)) << id;
    EXPECT_FALSE(panel_.dispatchPanelCommand(id)) << id;
  }
  EXPECT_FALSE(panel_.dispatchPanelCommand(cmd::kFind));
  EXPECT_FALSE(ToolPanelComponent::isPanelCommand(cmd::kFind));
}

TEST_F(ToolPanelComponentTest, ALiveViewsRecordPaneFollowsAtMostEvery250Ms) {
  panel_.onRecordPaneTimer();  // without the pane there is nothing to read
  clock_.advance(10'000);
  EXPECT_TRUE(window_.asked.empty());

  window_.center = std::make_unique<CCenterPane>();
  panel_.ensureToolPanel();
  panel_.showToolView(u"line", false);
  ViewState view;
  view.viewId = 7;
  window_.active = &view;
  window_.asked.clear();
  const auto reads = [this] {
    return std::count(window_.asked.begin(), window_.asked.end(), u"record source");
  };

  panel_.stepRecordPane();  // the first step reads at once
  EXPECT_EQ(reads(), 1);
  clock_.advance(100);
  panel_.stepRecordPane();  // too soon: the read waits for the rest of the spacing
  panel_.stepRecordPane();  // and a further step does not push it back
  clock_.advance(149);
  EXPECT_EQ(reads(), 1);
  clock_.advance(1);
  EXPECT_EQ(reads(), 2);
  // One read for the waiting refresh: its timer does not come again.
  clock_.advance(10'000);
  EXPECT_EQ(reads(), 2);

  panel_.stepRecordPane();  // long after the last read: at once again
  EXPECT_EQ(reads(), 3);
  view.paused = FollowState::Paused;
  panel_.stepRecordPane();  // a paused view's caret is shown at once
  EXPECT_EQ(reads(), 4);
  clock_.advance(10'000);
  EXPECT_EQ(reads(), 4);
  window_.active = nullptr;
}

}  // namespace
}  // namespace qv::app

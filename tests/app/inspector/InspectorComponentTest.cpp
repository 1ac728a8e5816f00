// The Inspector component with a stand-in window without an open file: the side-panel commands through
// the command table, the debounced refresh (timer 6), and what the Inspector shows as it is toggled,
// collapsed and focused.

#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "app/eventtab/IEventTabs.h"
#include "app/fieldactions/IFieldMenus.h"
#include "app/formats/IDocumentFormats.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/timers/ManualTimerClock.h"
#include "app/inspector/IBackgroundWatches.h"
#include "app/inspector/IInspectedSeries.h"
#include "app/inspector/IInspectorHost.h"
#include "app/inspector/IWatchedAlerts.h"
#include "app/inspector/InspectorComponent.h"
#include "app/livesources/ISourceWatches.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "support/window/FakeSettingsWindow.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"

namespace qv::app {
namespace {

// Tests the Inspector component with one fake host that stands in for its neighbours and counts or
// records their calls. Commands go through the command table, which reads and changes the window
// settings, while refreshes wait on a clock that the tests advance by hand. A refresh asks the
// host for the event tab's model first, so the host's counter shows when one ran, and the model it
// returns is what the view should display. The fixture registers the commands for each test, but a
// test that needs a view has to call makePanel() itself.
class FakeInspectorHost : public IInspectorHost,
                          public IInspectedSeries,
                          public IDocumentFormats,
                          public ISourceWatches,
                          public IEventTabs,
                          public IToolViews,
                          public IFieldMenus,
                          public IBackgroundWatches,
                          public IWatchedAlerts {
 public:
  CShellLayout* shellLayout() const override { return nullptr; }
  void focusActiveView() override { ++viewFocused; }
  Result<std::uint32_t> openEventSourceInTab(const SourceDescriptor&, const OpenOptions&) override {
    return 1u;
  }
  void editEventFilter(const EventLogSource&) override {}
  void runEventFind(std::uint32_t, const FindSettings&, SearchDirection) override {}
  std::optional<InspectorModel> eventTabInspectorModel() override {
    ++refreshes;
    return eventTab;
  }
  TabView& tailStateOf(std::uint32_t) override { return tail; }
  CurrentPosition currentPosition() override { return {}; }
  std::shared_ptr<const CurrentRecord> currentRecord() override { return nullptr; }
  CToolPanel* toolPanel() const override { return nullptr; }
  void ensureToolPanel() override {}
  void showToolView(std::u16string_view, bool) override {}
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t anchor, std::uint64_t caret) override { ranges.emplace_back(anchor, caret); }
  const CustomFormatStore* customFormats() const override { return nullptr; }
  TailMonitor* tailMonitor() const override { return nullptr; }
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t) const override { return std::nullopt; }
  void forgetPendingRead(std::uint32_t) override {}
  void refreshSource(std::uint32_t) override {}
  void sourceClosed(std::uint32_t) override {}
  void followWatchPath(std::uint32_t) override {}
  RefreshMode refreshModeOf(std::uint32_t) const override { return {}; }
  bool isMonitoredInBackground(const std::u16string&) const override { return false; }
  AlertEngine* alertEngine() const override { return nullptr; }
  AlertHistory* alertHistory() const override { return nullptr; }
  InspectedSeries inspectedSeriesOf(std::uint32_t, std::uint32_t) const override { return {}; }
  bool commandAvailable(std::uint32_t) const override { return true; }
  void dispatchCommand(std::uint16_t id) override { dispatched.push_back(id); }
  void wireRecordPaneActions(CLineView&) override {}
  void wireInspectorFieldActions(CInspectorView&) override { ++fieldActionsWired; }
  QWidget* dialogOwner() override { return &owner; }
  void trackCommandMenu(QMenu&, QPoint) override { ++menusShown; }
  void showFormatMenu(QPoint) override { ++menusShown; }
  void describeRecordSource() override {}
  void documentFormatChanged(std::uint32_t) override {}
  QMenu* buildFollowModeMenu(QWidget* parent) override { return new QMenu(parent); }

  QWidget owner;
  TabView tail;
  std::optional<InspectorModel> eventTab;
  int viewFocused = 0;
  int fieldActionsWired = 0;
  int menusShown = 0;
  int refreshes = 0;  // each refresh of a shown Inspector asks for the event tab first
  std::vector<std::uint16_t> dispatched;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
};

class InspectorComponentTest : public ::testing::Test {
 protected:
  // Starts each test with the Inspector shown and expanded. Tests then change these settings
  // directly, with no call to tell the component, so its command states have to be worked out from
  // the settings whenever they are asked for.
  void SetUp() override {
    window_.settings_.window.inspector = true;
    window_.settings_.window.inspectorCollapsed = false;
    inspector_.takePeers(
        test::offeredPeers<IFieldMenus, IBackgroundWatches, IWatchedAlerts, IInspectedSeries>(host_, host_,
                                                                                              host_, host_));
    inspector_.registerCommands(table_);
  }
  // Creates the panel below parent_ and returns the view inside it. The static cast relies on
  // createSidePanel() making a CInspectorPanel. The reference is of use only while the panel
  // exists.
  CInspectorView& makePanel() {
    return *static_cast<CInspectorPanel*>(inspector_.createSidePanel(&parent_))->view();
  }

  ManualTimerClock clock_;  // before the component: its timer runs on it
  FakeInspectorHost host_;
  test::FakeSettingsWindow window_;
  test::FrameServicesStandIn standIn_;
  // The host is passed here for five interfaces and offered again in SetUp() for four peers, so
  // one object sees the calls from both routes.
  InspectorComponent inspector_{standIn_.servicesOf(window_), host_, host_, host_, host_, host_};
  CommandTable table_;
  // Declared last and so destroyed first, while the component and the host are still alive.
  QWidget parent_;
};

TEST_F(InspectorComponentTest, TheSidePanelCommandsShowTheInspectorsStateAndAlwaysRun) {
  // Each of the three commands must be routed, enabled and available even though the host has no
  // open file.
  for (const std::uint16_t id : {40051, 40301, 40302}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(table_.routes(id));
    EXPECT_TRUE(table_.state(id)->enabled);
    EXPECT_TRUE(*table_.available(id));
  }
  // The Explorer's neighbours are not the Inspector's.
  EXPECT_FALSE(table_.routes(40050));
  // The ids just below the Inspector's own, 40050 and 40300, must stay unrouted here, or this
  // component would answer for commands that belong to another one.
  EXPECT_FALSE(table_.routes(40300));
  EXPECT_TRUE(table_.state(40051)->checked);
  EXPECT_FALSE(table_.state(40301)->checked);
  // Command 40301 shows its check mark while the Inspector is collapsed.
  window_.settings_.window.inspectorCollapsed = true;
  EXPECT_TRUE(table_.state(40301)->checked);
  window_.settings_.window.inspector = false;
  EXPECT_FALSE(table_.state(40051)->checked);
  // The collapsed setting is still true at this point, but a hidden Inspector clears the mark: it
  // needs both shown and collapsed.
  EXPECT_FALSE(table_.state(40301)->checked);
}

TEST_F(InspectorComponentTest, HidingTheInspectorGivesTheFocusBackToTheViewAndIsSaved) {
  // The same command hides and then shows. Both runs save the settings, but only hiding moves the
  // focus to the view, so the focus count stays at 1 after the second run.
  ASSERT_TRUE(table_.run(40051));
  EXPECT_FALSE(window_.settings_.window.inspector);
  EXPECT_EQ(host_.viewFocused, 1);
  EXPECT_EQ(window_.saves, 1);
  ASSERT_TRUE(table_.run(40051));
  EXPECT_TRUE(window_.settings_.window.inspector);
  EXPECT_EQ(host_.viewFocused, 1);
  EXPECT_EQ(window_.saves, 2);
}

TEST_F(InspectorComponentTest, ARefreshWaitsOnItsTimerOnlyWhileTheInspectorIsShown) {
  makePanel();
  // A second change while one waits does not push it back: one refresh, 150 ms after the first.
  inspector_.scheduleInspectorRefresh();
  // The first request is due at 150 ms. After 100 + 49 = 149 ms nothing may have run, and the next
  // millisecond brings the refresh. Had the second request restarted the wait, it would come at
  // 250 ms.
  clock_.advance(100);
  inspector_.scheduleInspectorRefresh();
  clock_.advance(49);
  EXPECT_EQ(host_.refreshes, 0);
  clock_.advance(1);
  EXPECT_EQ(host_.refreshes, 1);
  // Far more time than one wait, to show that the timer does not repeat and that the second
  // request left nothing behind.
  clock_.advance(10'000);
  EXPECT_EQ(host_.refreshes, 1) << "one refresh for the burst";

  // Once it came, the next change waits again.
  inspector_.scheduleInspectorRefresh();
  clock_.advance(150);
  EXPECT_EQ(host_.refreshes, 2);

  // A refresh run at once takes the place of the waiting one.
  inspector_.scheduleInspectorRefresh();
  // Calling the handler directly refreshes at once and has to cancel the pending wait. Otherwise
  // the long advance below would bring a fourth refresh.
  inspector_.onInspectorTimer();
  EXPECT_EQ(host_.refreshes, 3);
  clock_.advance(10'000);
  EXPECT_EQ(host_.refreshes, 3);

  // Custom formats read again: the Inspector follows on its timer.
  FrameEvents events;
  // After subscribing, a reload of the custom formats takes the same 150 ms path as a direct
  // request: nothing after 149 ms, one refresh a millisecond later.
  inspector_.subscribe(events);
  events.customFormatsReloaded.notify();
  clock_.advance(149);
  EXPECT_EQ(host_.refreshes, 3);
  clock_.advance(1);
  EXPECT_EQ(host_.refreshes, 4);

  // A hidden Inspector waits for nothing.
  window_.settings_.window.inspector = false;
  // The request is made while the Inspector is hidden, and the setting is turned back on before
  // the clock moves. A timer started by mistake would therefore fire into a shown Inspector and
  // raise the count, so an unchanged 4 proves that none was started.
  inspector_.scheduleInspectorRefresh();
  window_.settings_.window.inspector = true;
  clock_.advance(10'000);
  EXPECT_EQ(host_.refreshes, 4);
}

TEST_F(InspectorComponentTest, TheInspectorShowsTheEventTabsFactsOnlyWhileItIsExpanded) {
  CInspectorView& view = makePanel();
  // Creating the panel wires the field actions of its view exactly once.
  EXPECT_EQ(host_.fieldActionsWired, 1);
  InspectorModel events;
  events.name = u"sysmon.evtx";
  host_.eventTab = events;

  window_.settings_.window.inspectorCollapsed = true;
  // While collapsed, even a direct refresh leaves the model empty although the host has an event
  // tab to offer.
  inspector_.refreshActiveViewState();
  EXPECT_TRUE(view.model().name.empty());

  // Focus Inspector expands it, saves that, and shows the tab at once.
  ASSERT_TRUE(table_.run(40302));
  EXPECT_FALSE(window_.settings_.window.inspectorCollapsed);
  EXPECT_EQ(window_.saves, 1);
  EXPECT_EQ(view.model().name, u"sysmon.evtx");

  // Without an event tab or a file the Inspector is empty again.
  host_.eventTab.reset();
  // The first run collapses the Inspector and the second expands it again. Expanding refreshes at
  // once, and as the host now returns no event tab, the old name must be gone.
  ASSERT_TRUE(table_.run(40301));
  ASSERT_TRUE(table_.run(40301));
  EXPECT_FALSE(window_.settings_.window.inspectorCollapsed);
  EXPECT_TRUE(view.model().name.empty());
}

TEST_F(InspectorComponentTest, AnActionLinkRunsItsCommandOrOpensItsMenu) {
  makePanel();
  // These two actions are turned into command ids and sent through dispatchCommand(), in the order
  // in which they were chosen.
  inspector_.onInspectorAction(InspectorAction::GoToTime, QPoint());
  inspector_.onInspectorAction(InspectorAction::BackgroundMonitoring, QPoint());
  EXPECT_EQ(host_.dispatched, (std::vector<std::uint16_t>{40692, 40309}));
  // These two open a menu instead of dispatching a command. The host counts both ways of showing a
  // menu in one counter, hence 2.
  inspector_.onInspectorAction(InspectorAction::ChooseFormat, QPoint());
  inspector_.onInspectorAction(InspectorAction::DatedRotationSettings, QPoint());
  EXPECT_EQ(host_.menusShown, 2);
}

TEST_F(InspectorComponentTest, AFieldChosenInTheInspectorIsSelectedThroughTheToolPanel) {
  CInspectorView& view = makePanel();
  // The component has to set this callback while it creates the panel, so the test checks that it
  // is there before calling it.
  ASSERT_TRUE(view.onFieldSelected);
  // The two numbers of the range have to arrive unchanged and in this order, 3 as the anchor and 7
  // as the caret, in a single call.
  view.onFieldSelected(ByteRange{3, 7});
  ASSERT_EQ(host_.ranges.size(), 1U);
  EXPECT_EQ(host_.ranges.front(), std::make_pair(std::uint64_t{3}, std::uint64_t{7}));
}

}  // namespace
}  // namespace qv::app

// The status strip and the title with a stand-in window: a message and the tab it belongs to, the
// refresh's spacing, what the strip gathers from the window, the title, and where a field's click leads.

#include "app/status/StatusComponent.h"

#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/reports/IAlertCounts.h"
#include "app/framehost/reports/IIncidentCounts.h"
#include "app/framehost/reports/StatusStripState.h"
#include "app/livesources/ISourceWatches.h"
#include "app/problems/IProblemEntries.h"
#include "app/status/CStatusStrip.h"
#include "app/status/IChromeState.h"
#include "app/status/IEventFilterEdit.h"
#include "app/status/IForensicField.h"
#include "app/status/IFormatMenu.h"
#include "app/status/ILinkedTitle.h"
#include "app/status/IRecordPaneStep.h"
#include "app/status/IStatusHost.h"
#include "app/status/IStatusInspector.h"
#include "app/status/IStatusSeries.h"
#include "app/status/StatusField.h"
#include "app/views/state/TabView.h"
#include "core/problems/ProblemList.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"
#include "workspace/open/OpenOptions.h"

namespace qv::app {
namespace {

// One object plays every peer the component talks to. Questions get fixed answers, while most
// requests are written to `asked` in the order they come, so a test can compare both what was
// asked for and its order.
class FakeStatusWindow : public IStatusHost,
                         public IActiveViewSource,
                         public ISourceWatches,
                         public IProblemEntries,
                         public IAlertCounts,
                         public IIncidentCounts,
                         public IForensicField,
                         public IStatusSeries,
                         public IChromeState,
                         public IRecordPaneStep,
                         public IStatusInspector,
                         public IInspectorRefresh,
                         public IFormatMenu,
                         public IEventFilterEdit,
                         public ILinkedTitle {
 public:
  // The workspace is built on the settings and both executors, so those members have to stay
  // declared above it.
  FakeStatusWindow()
      : first_(1, false), second_(1, false), workspace_(settings_, first_, second_, Workspace::Callbacks{}) {}
  // Runs while the executors still exist, since members are destroyed after this body.
  ~FakeStatusWindow() override { workspace_.shutdown(); }

  // Null until a test makes a strip, which lets the tests cover the component without one.
  CStatusStrip* statusStrip() const override { return strip.get(); }
  bool exiting() const override { return false; }
  Workspace* workspace() const override { return &workspace_; }
  // With no monitor there is nothing to read a watch from, so a file tab's monitor state stays
  // invalid.
  TailMonitor* tailMonitor() const override { return nullptr; }
  void refreshSource(std::uint32_t) override {}
  void sourceClosed(std::uint32_t) override {}
  void followWatchPath(std::uint32_t) override {}
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t) const override { return std::nullopt; }
  void forgetPendingRead(std::uint32_t) override {}
  // A view id asked for the first time gets a fresh entry. References into a std::map stay valid
  // when later ids are added.
  TabView& tailStateOf(std::uint32_t viewId) override { return tails[viewId]; }
  CurrentPosition currentPosition() override { return {}; }
  const ProblemList& problems() const override { return problemList; }
  std::uint64_t enabledAlertCount() const override { return 2; }
  std::uint64_t unreadAlertCount() const override { return 5; }
  const std::array<std::uint64_t, 4>& incidentCounts() const override { return incidentCounts_; }
  // The same pattern is given for every view, so an opened file counts as part of a dated series
  // whatever its name.
  std::optional<NamePattern> seriesPatternOf(std::uint32_t) const override {
    return parseNamePattern(u"app-{YYYY-MM-DD}.log");
  }
  void updateChromeState() override { asked.push_back(u"chrome"); }
  void stepRecordPane() override { asked.push_back(u"record pane"); }
  void stepInspector() override { asked.push_back(u"inspector"); }
  void refreshActiveViewState() override {}
  void scheduleInspectorRefresh() override { asked.push_back(u"inspector later"); }
  void redrawTabStrips() override { asked.push_back(u"tab strips"); }
  QWidget* menuParent() override { return &parent; }
  void runCommand(std::uint16_t id) override {
    asked.push_back(u"command " + asciiToUtf16(std::to_string(id)));
  }
  // Notes how many entries the menu has and does not show it, so a test does not wait for someone
  // to close a menu.
  void trackCommandMenu(QMenu& menu, QPoint) override {
    asked.push_back(u"menu of " + asciiToUtf16(std::to_string(menu.actions().size())));
  }
  void showFormatMenu(QPoint) override { asked.push_back(u"format menu"); }
  void focusInspector() override { asked.push_back(u"focus inspector"); }
  void editEventFilter(const EventLogSource&) override { asked.push_back(u"event filter"); }
  void forensicMenu(QRect) override { asked.push_back(u"forensic menu"); }
  void showForensicReport() override { asked.push_back(u"forensic report"); }
  bool showsWindowNumber() const override { return linked; }
  std::uint32_t windowNumber() const override { return 3; }
  void setWindowTitle(const std::u16string& text) override { title = text; }
  void scheduleLinkedRefresh() override { ++linkedRefreshes; }

  // Follows the real workspace, so opening a tab changes what the component sees. The document
  // below stays null even then.
  ViewState* activeView() const override { return workspace_.activeView(); }
  DocumentSession* activeDocument() const override { return nullptr; }

  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  // Mutable because the const accessors above hand out a plain Workspace pointer.
  mutable Workspace workspace_;
  std::unique_ptr<CStatusStrip> strip;
  std::map<std::uint32_t, TabView> tails;
  ProblemList problemList;
  std::vector<std::u16string> asked;
  QWidget parent;
  bool linked = false;
  std::u16string title;
  int linkedRefreshes = 0;
  std::array<std::uint64_t, 4> incidentCounts_{0, 1, 0, 3};
};

class StatusComponentTest : public ::testing::Test {
 protected:
  // The directory is a local and is gone when the constructor ends, while window_ lives on, so
  // what status_ takes has to refer to the window and not to the directory. IStatusHost and
  // IActiveViewSource are not among the offers; the window itself is passed where status_ is
  // declared.
  StatusComponentTest() {
    PeerDirectory peers;
    peers.offer<ISourceWatches>(window_);
    peers.offer<IProblemEntries>(window_);
    peers.offer<IAlertCounts>(window_);
    peers.offer<IIncidentCounts>(window_);
    peers.offer<IForensicField>(window_);
    peers.offer<IStatusSeries>(window_);
    peers.offer<IChromeState>(window_);
    peers.offer<IRecordPaneStep>(window_);
    peers.offer<IStatusInspector>(window_);
    peers.offer<IInspectorRefresh>(window_);
    peers.offer<IFormatMenu>(window_);
    peers.offer<IEventFilterEdit>(window_);
    peers.offer<ILinkedTitle>(window_);
    status_.takePeers(peers);
  }
  // Opens a file as the active tab; its view id.
  std::uint32_t openTab(const char* name) {
    // The workspace opens a real file, so it has to be on disk first.
    const std::string path = folder_.write(name, "first line\nsecond line\n");
    auto opened = window_.workspace_.openDocument(utf8ToUtf16(path), OpenOptions{});
    // EXPECT and not ASSERT, since a fatal gtest assertion cannot stand in a function that returns
    // a value. A failed open gives 0 instead, which a caller can test for.
    EXPECT_TRUE(opened);
    return opened ? opened->viewId : 0;
  }

  test::TempFolder folder_;
  FakeStatusWindow window_;
  // The component's clock, in microseconds. It moves when a test adds to it, so the spacing of
  // refreshes does not depend on how fast the test runs.
  std::uint64_t nowMicros_ = 5'000'000;
  test::FrameServicesStandIn standIn_;
  // Declared last because it uses the window, the clock and the services above, and so it is also
  // destroyed before them. The lambda reads the member at each call and sees later changes.
  StatusComponent status_{standIn_.servicesOf(window_), window_, [this] { return nowMicros_; }};
};

TEST_F(StatusComponentTest, AMessageGoesWithASwitchAwayFromTheTabItWasSetOn) {
  status_.setStatus(u"no tab yet", true);
  EXPECT_EQ(status_.statusText(), u"no tab yet");
  EXPECT_TRUE(status_.statusIsProblem());
  // A message set without a tab is no tab's message.
  status_.dropStatusOfTab(1, 2);
  EXPECT_EQ(status_.statusText(), u"no tab yet");

  const std::uint32_t tab = openTab("a.log");
  // Id 0 means the open failed, and the calls below would then say nothing about a tab.
  ASSERT_NE(tab, 0u);
  status_.setStatus(u"about a.log", false);
  EXPECT_FALSE(status_.statusIsProblem());
  // The first id is the tab being left and the second the one entered. Going from a tab to itself
  // is no switch, and the next call leaves a tab the message was not set on, so the text survives
  // both.
  status_.dropStatusOfTab(tab, tab);
  status_.dropStatusOfTab(tab + 100, tab);
  EXPECT_EQ(status_.statusText(), u"about a.log");
  // Here the message's own tab is left for another one, and the text goes.
  status_.dropStatusOfTab(tab, tab + 100);
  EXPECT_TRUE(status_.statusText().empty());
}

TEST_F(StatusComponentTest, TheStripShowsWhatTheWindowKeepsAndRefreshesThePanesWithIt) {
  // Without the strip only the toolbar follows.
  status_.updateStatusStrip();
  EXPECT_EQ(window_.asked, std::vector<std::u16string>{u"chrome"});

  window_.strip = std::make_unique<CStatusStrip>();
  window_.asked.clear();
  // One problem of error severity, to be found again as problemErrors below.
  Problem problem;
  problem.key = u"k";
  problem.severity = kProblemError;
  window_.problemList.add(problem, 1);
  // Setting a message refreshes the strip by itself, without a call to updateStatusStrip.
  status_.setStatus(u"hello", false);
  // The comparison covers the order too: the toolbar first, then the two panes, then the tab
  // strips.
  EXPECT_EQ(window_.asked,
            (std::vector<std::u16string>{u"chrome", u"record pane", u"inspector", u"tab strips"}));
  // The refresh ran within setStatus, so none is left waiting.
  EXPECT_FALSE(status_.statusStripRefreshWaiting());
  EXPECT_FALSE(window_.strip->fields().empty());

  // Gathering reads the window afresh: the message from the component, the counts from the fixed
  // answers of the window.
  const StatusStripState state = status_.gatherStatusStripState();
  EXPECT_EQ(state.message, u"hello");
  EXPECT_EQ(state.problemErrors, 1u);
  EXPECT_EQ(state.activeRules, 2u);
  EXPECT_EQ(state.unreadAlerts, 5u);
  EXPECT_EQ(state.incidents, (std::array<std::uint64_t, 4>{0, 1, 0, 3}));
  EXPECT_EQ(state.tab, StatusTabKind::None);

  openTab("b.log");
  // Gathered again after the open, since the state is a copy taken at the time of the call.
  const StatusStripState file = status_.gatherStatusStripState();
  EXPECT_EQ(file.tab, StatusTabKind::File);
  // The parsed pattern is turned back into the text it came from.
  EXPECT_EQ(file.file.datedSeriesPattern, u"app-{YYYY-MM-DD}.log");
  EXPECT_FALSE(file.file.monitor.valid);  // no watch without a monitor
}

TEST_F(StatusComponentTest, HeldUpdatesRefreshTheStripOnceAtTheLastRelease) {
  window_.strip = std::make_unique<CStatusStrip>();
  const std::vector<std::u16string> once{u"chrome", u"record pane", u"inspector", u"tab strips"};
  // Nothing asked while held: the release does nothing either.
  status_.holdStripUpdates();
  status_.releaseStripUpdates();
  EXPECT_TRUE(window_.asked.empty());

  // Holds nest: two of them need two releases before anything is refreshed.
  status_.holdStripUpdates();
  status_.holdStripUpdates();
  status_.setStatus(u"first", false);
  status_.updateStatusStrip();
  status_.setStatus(u"last", false);
  status_.releaseStripUpdates();
  // One hold is still left after the first release, so neither the panes nor the strip's own
  // fields have been touched.
  EXPECT_TRUE(window_.asked.empty());
  EXPECT_TRUE(window_.strip->fields().empty());
  status_.releaseStripUpdates();
  // Three updates came during the hold, yet the panes are asked once.
  EXPECT_EQ(window_.asked, once);
  EXPECT_FALSE(status_.statusStripRefreshWaiting());
  const std::vector<StatusField>& fields = window_.strip->fields();
  // The strip shows the message as it is at the release, not the one that first asked for the
  // refresh.
  EXPECT_TRUE(std::any_of(fields.begin(), fields.end(),
                          [](const StatusField& field) { return field.text == u"last"; }));

  // A release without a hold leaves later updates immediate.
  status_.releaseStripUpdates();
  window_.asked.clear();
  status_.updateStatusStrip();
  EXPECT_EQ(window_.asked, once);
}

// A requested refresh is spaced at least 100 ms from the one before, unlike updateStatusStrip,
// which runs at once unless held.
TEST_F(StatusComponentTest, ARefreshAskedForWhileOneWaitsIsTheWaitingOne) {
  window_.strip = std::make_unique<CStatusStrip>();
  // The first refresh of the window is never held back.
  status_.requestStatusStripRefresh();
  // ASSERT, because front() on an empty vector is undefined.
  ASSERT_FALSE(window_.asked.empty());
  EXPECT_EQ(window_.asked.front(), u"chrome");
  EXPECT_FALSE(status_.statusStripRefreshWaiting());

  // 40 ms later one waits for the rest of the 100 ms, and one asked for meanwhile is that one.
  window_.asked.clear();
  // 40 of the 100 ms have passed on the component's clock, so 60 are left to wait.
  nowMicros_ += 40'000;
  status_.requestStatusStripRefresh();
  EXPECT_TRUE(window_.asked.empty());
  EXPECT_TRUE(status_.statusStripRefreshWaiting());
  status_.requestStatusStripRefresh();
  EXPECT_TRUE(window_.asked.empty());
  // The waiting refresh comes through Qt's event loop in real time. nowMicros_ stands still
  // meanwhile, so the refresh has to run without finding the 100 ms passed on that clock.
  ASSERT_TRUE(test::waitForQtCondition([&] { return !window_.asked.empty(); }));
  EXPECT_EQ(window_.asked.front(), u"chrome");
  EXPECT_FALSE(status_.statusStripRefreshWaiting());

  // 100 ms after the last one, a refresh comes at once.
  window_.asked.clear();
  // The clock goes from 5'040'000 to 5'140'000. A distance of exactly 100 ms is enough and does
  // not wait.
  nowMicros_ += 100'000;
  status_.requestStatusStripRefresh();
  EXPECT_FALSE(window_.asked.empty());
  EXPECT_FALSE(status_.statusStripRefreshWaiting());
}

TEST_F(StatusComponentTest, TheTitleNamesTheTabItsFolderAndTheWindowsNumber) {
  status_.updateWindowTitle();
  EXPECT_EQ(window_.title, u"Varnek");
  window_.linked = true;
  // The number is added when the window says it shows one; windowNumber() gives 3 in either case.
  status_.updateWindowTitle();
  EXPECT_EQ(window_.title, u"Varnek [Window 3]");
  window_.linked = false;

  openTab("app.log");
  status_.updateWindowTitle();
  EXPECT_EQ(window_.title, u"app.log \u2014 " + folder_.wide() + u" \u2014 Varnek");
  // One for each of the three title updates, including those where the window shows no number.
  // Opening the tab adds none.
  EXPECT_EQ(window_.linkedRefreshes, 3);
}

TEST_F(StatusComponentTest, AFieldsClickOpensWhatTheFieldIsAbout) {
  window_.strip = std::make_unique<CStatusStrip>();
  // Each case is one click and the exact list of requests it leads to. No tab is open in this
  // test.
  struct Case {
    std::int32_t field;
    bool rightButton;
    std::vector<std::u16string> asked;  // after the strip's own refresh
  };
  const std::vector<Case> cases = {
      {kFieldProblems, false, {u"command " + asciiToUtf16(std::to_string(cmd::kShowProblems))}},
      {kFieldSize, false, {u"focus inspector"}},
      {kFieldForensic, false, {u"forensic report"}},
      {kFieldForensic, true, {u"forensic menu"}},
      // Without a file tab the format and position fields lead nowhere.
      {kFieldFormat, false, {}},
      {kFieldPosition, true, {}},
  };
  for (const Case& c : cases) {
    // Names the field in a failure message, as the cases share the same lines of code.
    SCOPED_TRACE(c.field);
    window_.asked.clear();
    // The rectangle is where a menu would be placed; the window here takes no notice of it.
    status_.onStatusFieldClick(c.field, c.rightButton, QRect(10, 10, 40, 20));
    EXPECT_EQ(window_.asked, c.asked);
  }
  window_.asked.clear();
  status_.onStatusFieldClick(kFieldEncoding, false, QRect(10, 10, 40, 20));
  ASSERT_EQ(window_.asked.size(), 1u);
  // rfind with position 0 looks at the start alone, so this is a test for the prefix. The number
  // of encodings is left open and just has to differ from 0.
  EXPECT_EQ(window_.asked.front().rfind(u"menu of ", 0), 0u);
  EXPECT_NE(window_.asked.front(), u"menu of 0");
}

}  // namespace
}  // namespace qv::app

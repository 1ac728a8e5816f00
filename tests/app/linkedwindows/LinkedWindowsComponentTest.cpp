// The linked windows with a fake window: the main window's list of its linked windows as their reports
// and notices come, the exit while they are open, a linked window whose main window is gone, its menu,
// the group list it is sent, and the commands as the window's role allows them.

#include "app/linkedwindows/LinkedWindowsComponent.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/alerts/IAlertServices.h"
#include "app/commands/CommandIds.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/timers/ManualTimerClock.h"
#include "app/linkedwindows/ILinkedSettingsSaves.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"
#include "app/livesources/ISourceWatches.h"
#include "app/mcphttp/IMcpHttpListener.h"
#include "app/metrics/IMetricsCollection.h"
#include "app/output/IAppLogFile.h"
#include "app/status/IStatusText.h"
#include "app/status/IWindowTitle.h"
#include "app/transfer/ITransferredViews.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsText.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/handover/LinkedRequestText.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/message/IpcCommand.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

// Each id is one character repeated 32 times, so the three differ from one another and from the
// foreign group ids the tests build with 'e' and '9'. The parentheses matter: with braces the
// string would hold two characters, code 32 and the digit.
const std::u16string kLinkSelf(32, u'1');
const std::u16string kLinkGroup(32, u'2');
const std::u16string kLinkPeer(32, u'a');

// One object plays the window and all the peers the component talks to. A test sets the public
// fields to steer what the component sees, such as role or background, and reads others back, such
// as exits, status or baseline. Calls no test looks at do nothing or return a neutral value.
class FakeLinkedWindow : public ILinkedWindowsHost,
                         public ISourceWatches,
                         public IAlertServices,
                         public IMetricsCollection,
                         public IAppLogFile,
                         public IMcpHttpListener,
                         public IWindowTitle,
                         public IStatusText,
                         public ILinkedSettingsSaves,
                         public INodeIdentity,
                         public ITransferredViews,
                         public IStatusSink,
                         public IActiveViewSource,
                         public ISettingsSource,
                         public ITaskExecutors {
 public:
  // With no workspace, document or view there is no open tab, which is what the Open Copy checks
  // of the command test rest on.
  Workspace* workspace() const override { return nullptr; }
  // Read from a plain field on each call, so a test can change the window's role while the
  // component is alive.
  WindowRole windowRole() const override { return role; }
  const std::u16string& instanceId() const override { return kLinkSelf; }
  const std::u16string& groupId() const override { return kLinkGroup; }
  const std::u16string& mainPipeName() const override { return pipe_; }
  bool exiting() const override { return false; }
  bool destroyed() const override { return false; }
  bool forensicActive() const override { return false; }
  std::u16string windowTitle() const override { return u"Varnek"; }
  std::uint64_t nativeWindowId() const override { return 0; }
  QWidget& window() override { return window_; }
  const std::u16string& statusText() const override { return status; }
  void scheduleTrayRefresh(std::int64_t) override { ++trayRefreshes; }
  // Both posters hand out a callable that does nothing rather than an empty std::function, which
  // would throw when called.
  std::function<void(std::uint64_t)> doorbellPoster() const override {
    return [](std::uint64_t) {};
  }
  std::function<void()> requestsPoster() const override {
    return [] {};
  }

  void takeLinkedInstance(const std::u16string&, const std::u16string&) override {}
  Checked<std::uint32_t> openTransferredSource(std::uint32_t, const ViewTransferDescriptor&) override {
    return Refusal{u"no tabs here"};
  }
  bool applyTransferredPosition(ViewState&, const FileViewState&) override { return false; }
  void refreshSource(std::uint32_t) override {}
  void sourceClosed(std::uint32_t) override {}
  void followWatchPath(std::uint32_t) override {}
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t) const override { return std::nullopt; }
  void forgetPendingRead(std::uint32_t) override {}
  void activateDocument(std::uint32_t) override {}
  void refreshWorkspaceView() override {}
  void storeTailState(std::uint32_t) override {}
  // Records the request instead of ending the process, so a test can go on and check when the exit
  // came.
  void exitApplication(bool interactive) override { exits.push_back(interactive); }

  bool saveSettings(bool) override { return true; }
  std::size_t applySettings(Settings) override { return 0; }

  // Changes the same field windowRole() reads, so a takeover by the component shows in its next
  // question about the role.
  void takeMainRole() override { role = WindowRole::Main; }
  void setSettingsBaseline(std::string text) override { baseline = std::move(text); }
  void resetSettingsSaver() override {}
  const std::u16string& nodeId() override { return node; }
  void serveMainSocket(InstanceCoordinator&) override {}
  void updateTrayIcon() override {}
  void startAlertServices() override {}
  void reevaluateAlerts() override {}
  void refreshMetricsPanelCollection() override {}
  bool startAppLogFile(bool) override { return false; }
  void applyMcpHttp() override {}
  void updateWindowTitle() override {}

  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override { ++settingsSaves; }
  // Null until a test lends its own executor. The tests that leave it null check lists, menus,
  // status and exits that need no socket.
  TaskExecutor* backgroundExecutor() const override { return background; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  WindowRole role = WindowRole::Main;
  std::u16string status;
  bool statusIsProblem = false;
  int trayRefreshes = 0;
  // One entry for each exit asked for: the size tells how often, the value whether it was
  // interactive.
  std::vector<bool> exits;
  int settingsSaves = 0;
  Settings settings_;
  // Empty until a baseline is set, so a test can tell "nothing was adopted" from an adopted text.
  std::optional<std::string> baseline;
  std::u16string node = u"node-1";
  TaskExecutor* background = nullptr;  // the sockets and elections run on it once a test gives one

 private:
  std::u16string pipe_ = u"main-pipe";
  // A real widget, so a QApplication must exist before the fixture is constructed.
  QWidget window_;
};

// Drives the component with commands handed straight to it and with time moved by hand through
// clock_. The members depend on each other in the order they are declared, and linked_ comes last
// so that it goes first.
class LinkedWindowsComponentTest : public ::testing::Test {
 protected:
  LinkedWindowsComponentTest() : linked_(standIn_.servicesOf(window_, &start_), {window_, window_}) {
    // The list names nine interfaces and window_ is given nine times, once for each. An interface
    // added here needs its argument too, and the fake must implement it.
    linked_.takePeers(
        test::offeredPeers<ISourceWatches, IAlertServices, IMetricsCollection, IAppLogFile, IMcpHttpListener,
                           IWindowTitle, IStatusText, ILinkedSettingsSaves, INodeIdentity>(
            window_, window_, window_, window_, window_, window_, window_, window_, window_));
  }
  // Runs before any member is destroyed, so linked_, the window and the temporary folder still
  // exist when the private runtime is left.
  ~LinkedWindowsComponentTest() override { runtime_.leave(); }

  // A report of the linked window `number`, as its process `process` sends it to the main window.
  void report(std::uint32_t number, const std::u16string& instance = kLinkPeer,
              std::u16string title = u"peer", pid_t process = ::getppid()) {
    IpcCommand command = buildLinkedReport(instance, kLinkGroup, number, title, {u"x.log"}, 0, 0, {});
    // The default is the test's parent process: one that is not this process and keeps running, so
    // the exit's look at its linked windows does not take the peer for dead.
    command.clientProcessId = static_cast<std::uint32_t>(process);
    linked_.linkedCommand(command);
  }
  // The notice a linked window gives when it closes. It names the instance and the process, and
  // carries neither group nor window number. The process is the same one report() uses by default.
  void closed(const std::u16string& instance = kLinkPeer) {
    IpcCommand command;
    command.kind = IpcKind::LinkedWindowClosed;
    command.instanceId = instance;
    command.clientProcessId = static_cast<std::uint32_t>(::getppid());
    linked_.linkedCommand(command);
  }
  std::vector<std::string> menuTexts() {
    QMenu menu;
    // The menu is marked with the first id of the linked windows' band before the component is
    // asked to fill it; the check below requires that it accepts the menu as its own.
    menu.menuAction()->setData(static_cast<std::uint32_t>(kLinkedWindowBand.first));
    EXPECT_TRUE(linked_.fillOwnMenu(menu));
    std::vector<std::string> texts;
    // A disabled entry gets a prefix, so comparing one list of strings checks the text, the order
    // and the enabled state together. A main window without peers gives "(grayed) (none)".
    for (const QAction* action : menu.actions())
      texts.push_back((action->isEnabled() ? "" : "(grayed) ") + action->text().toStdString());
    return texts;
  }

  // The sockets and instance locks of the test's windows, apart from any running program's.
  static WindowStartRequest privateStart(test::PrivateRuntime& runtime, const test::TempFolder& folder) {
    // Entered while start_ is being initialized, which puts the private runtime in force before
    // linked_ is constructed. It also means folder_ and runtime_ have to be declared ahead of
    // start_.
    runtime.enter(folder.path("runtime"));
    WindowStartRequest start;
    // PeerSocket and the probe of the takeover test build their names from this same product name;
    // with another one they would not meet the component's sockets and locks.
    start.productName = u"VarnekLinkedTest";
    return start;
  }

  ManualTimerClock clock_;  // before the component: its timers run on it
  test::TempFolder folder_;
  test::PrivateRuntime runtime_;
  // The component's services hold a pointer to this object, so it must outlive linked_, and a test
  // may still set a path in it after construction.
  WindowStartRequest start_ = privateStart(runtime_, folder_);
  FakeLinkedWindow window_;
  test::FrameServicesStandIn standIn_;
  LinkedWindowsComponent linked_;
};

// The socket of the linked window `instance`, served by the test: what the main window sends it.
class PeerSocket {
 public:
  PeerSocket(const std::u16string& product, const std::u16string& instance)
      : coordinator_(windowInstanceScope(product, instance)) {
    // The server is started if the election was won and not otherwise, so serving() is true when
    // both steps succeeded. Tests assert it first, because a socket that is not served would look
    // like a list that was not sent.
    elected_ = coordinator_.elect({}, 1000) == ElectionResult::Primary && coordinator_.startServer([] {});
  }
  ~PeerSocket() { coordinator_.stop(); }
  bool serving() const { return elected_; }
  // The window lists received so far, in order.
  const std::vector<std::vector<LinkedWindowInfo>>& lists() {
    // Taking the requests empties the coordinator's queue, so they are gathered in lists_ across
    // calls. That makes this fit to be polled until enough lists have come. Requests of other
    // kinds are dropped.
    for (const IpcCommand& command : coordinator_.takeRequests())
      if (command.kind == IpcKind::LinkedWindowList) {
        auto list = readLinkedWindowList(command.queryArguments);
        // A list that cannot be read is kept as an empty one, so it still counts and a test sees
        // that something was sent.
        lists_.push_back(list ? *list : std::vector<LinkedWindowInfo>{});
      }
    return lists_;
  }

 private:
  InstanceCoordinator coordinator_;
  bool elected_ = false;
  std::vector<std::vector<LinkedWindowInfo>> lists_;
};

// A process that runs until it is ended, to stand for a linked window's.
class StandInProcess {
 public:
  StandInProcess() {
    // The argument vector holds pointers to non-const char, so the words are local arrays rather
    // than string literals. The sleep ends by itself after 600 seconds, should end() not be
    // reached.
    char sleep[] = "sleep";
    char forever[] = "600";
    char* argv[] = {sleep, forever, nullptr};
    // After a failed spawn the content of pid_ is unspecified, so it is set to 0, which end() and
    // the test's first assertion take as "no process".
    if (::posix_spawnp(&pid_, "sleep", nullptr, nullptr, argv, environ) != 0) pid_ = 0;
  }
  ~StandInProcess() { end(); }
  pid_t pid() const { return pid_; }
  void end() {
    // A pid of 0 must not reach kill(), where it means every process of the caller's own group.
    // The guard also makes a second call harmless, as when the destructor follows a test that
    // ended the process itself.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Cleared once waitpid() has reaped the process, because the system may then give the number
    // to another one. Without the reaping, the ended process would stay a zombie whose pid still
    // exists.
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

// Follows one peer from its first report to its close, and checks at each step that the peers,
// their names and the menu agree.
TEST_F(LinkedWindowsComponentTest, TheMainWindowListsItsLinkedWindowsAsTheyReportAndClose) {
  EXPECT_EQ(menuTexts(), std::vector<std::string>{"(grayed) (none)"});
  report(3);
  ASSERT_EQ(linked_.linkedPeers().size(), 1u);
  EXPECT_EQ(linked_.linkedPeerNames(), std::vector<std::u16string>{u"Window 3"});
  // The menu names the window by its number and the file from the report, "x.log", not by the
  // reported title "peer".
  EXPECT_EQ(menuTexts(), std::vector<std::string>{"Window 3 - x.log"});

  // This window's own report, as it comes back on a linked socket, is no peer.
  report(1, kLinkSelf);
  EXPECT_EQ(linked_.linkedPeers().size(), 1u);

  closed();
  EXPECT_TRUE(linked_.linkedPeers().empty());
  EXPECT_TRUE(linked_.linkedPeerNames().empty());

  // Only the main window keeps the list.
  window_.role = WindowRole::Linked;
  // The list was already empty after the close, so an entry found here could come from nothing but
  // this report.
  report(4);
  EXPECT_TRUE(linked_.linkedPeers().empty());
}

// The timers run on the manual clock, but the sending runs on a real executor and a real socket.
// So the test moves the clock by exact steps and then waits in real time for the lists to arrive.
TEST_F(LinkedWindowsComponentTest, TheGroupsListGoesToTheLinkedWindowsOnceABurstOfChangesEnds) {
  TaskExecutor background(1, true);
  window_.background = &background;
  PeerSocket peer(start_.productName, kLinkPeer);
  ASSERT_TRUE(peer.serving());

  // Two reports 200 ms apart: the list goes out 300 ms after the second, once.
  report(3);
  // The first report is made at 0 ms and the second at 200 ms, which starts the 300 ms wait anew.
  // The list is due at 500 ms; a wait counted from the first report alone would send one at 300
  // ms.
  clock_.advance(200);
  report(3, kLinkPeer, u"peer renamed");
  clock_.advance(300);
  // A later change is the marker: its list is sent behind any list of the burst.
  report(3, kLinkPeer, u"peer marker");
  clock_.advance(300);
  // Waiting for the marker's list, and not for the first, is what makes the count below
  // meaningful: any extra list of the burst would have arrived ahead of it.
  ASSERT_TRUE(test::waitForQtCondition([&] { return peer.lists().size() >= 2; }));
  const auto& lists = peer.lists();
  ASSERT_EQ(lists.size(), 2u) << "one list for the burst, one for the marker";
  ASSERT_EQ(lists[0].size(), 2u);
  // The main window puts itself first and marked as primary; the peer follows with the number and
  // the latest title it reported.
  EXPECT_TRUE(lists[0][0].primary);
  EXPECT_EQ(lists[0][1].instance, kLinkPeer);
  EXPECT_EQ(lists[0][1].window, 3u);
  EXPECT_EQ(lists[0][1].title, u"peer renamed");
  EXPECT_EQ(lists[1][1].title, u"peer marker");
  // The executor is local to the test and dies before the fixture's component does, so the window
  // stops offering it first.
  window_.background = nullptr;
  background.shutdown(2000);
}

// The settings the main window saved are adopted only in a linked window of its group, and the save
// then merges against what this window holds now.
TEST_F(LinkedWindowsComponentTest, AdoptedSettingsBecomeTheSavesBaseOnlyInALinkedWindowOfTheGroup) {
  start_.paths.settingsFile = utf8ToUtf16(folder_.write("settings.ini", writeSettingsText(Settings{})));
  // Makes the window differ from the defaults just written to the file. The last check can then
  // tell a baseline taken from what the window holds from one that is merely the file's text.
  window_.settings_.viewer.wordWrap = !Settings{}.viewer.wordWrap;
  IpcCommand notice;
  notice.kind = IpcKind::SettingsNotice;
  // The group is the right one here, so the main role alone must stop the adoption. The next step
  // turns this round, with the right role and a foreign group.
  notice.groupId = kLinkGroup;
  linked_.adoptMainWindowSettings(notice);
  EXPECT_FALSE(window_.baseline) << "the main window adopts nothing";

  window_.role = WindowRole::Linked;
  notice.groupId = std::u16string(32, u'e');
  linked_.adoptMainWindowSettings(notice);
  EXPECT_FALSE(window_.baseline) << "another group's notice";

  notice.groupId = kLinkGroup;
  linked_.adoptMainWindowSettings(notice);
  EXPECT_EQ(window_.baseline, writeSettingsText(window_.settings_));
}

// The setting values are 0 for asking, 1 for closing the linked windows and 2 for leaving them. A
// true result lets the caller exit at once; false means the component will ask for the exit itself
// later.
TEST_F(LinkedWindowsComponentTest, ExitingWithLinkedWindowsFollowsTheChosenMode) {
  EXPECT_TRUE(linked_.exitMayBegin(true)) << "no linked windows: nothing to decide";
  report(3);

  // Ask, when there is nobody to ask, and Leave Them Running both exit at once.
  window_.settings_.general.linkedWindowsOnExit = 0;
  EXPECT_TRUE(linked_.exitMayBegin(false));
  window_.settings_.general.linkedWindowsOnExit = 2;
  EXPECT_TRUE(linked_.exitMayBegin(true));
  // A minute of timer time would bring out any wait that had been started by mistake.
  clock_.advance(60'000);
  EXPECT_TRUE(window_.exits.empty()) << "no wait for the windows left running";

  // Close Linked Windows waits for them: the exit comes when the last one said it closed.
  window_.settings_.general.linkedWindowsOnExit = 1;
  // The argument says whether the exit is interactive, and it comes back in the later
  // exitApplication() call: false here, so exits ends up holding a single false.
  EXPECT_FALSE(linked_.exitMayBegin(false));
  EXPECT_EQ(window_.status, u"Closing 1 linked window(s)…");
  EXPECT_FALSE(linked_.exitMayBegin(false)) << "a second exit waits for the first";
  // Covers four of the wait's 250 ms looks, during which the peer's process, the test's parent, is
  // still running.
  clock_.advance(1'000);
  EXPECT_TRUE(window_.exits.empty());
  closed();
  EXPECT_EQ(window_.exits, std::vector<bool>{false});
  clock_.advance(60'000);
  EXPECT_EQ(window_.exits, std::vector<bool>{false}) << "the wait ended with the exit";
}

TEST_F(LinkedWindowsComponentTest, TheExitNoticesALinkedWindowWhoseProcessEndedWithoutClosing) {
  StandInProcess process;
  ASSERT_GT(process.pid(), 0);
  report(3, kLinkPeer, u"peer", process.pid());
  window_.settings_.general.linkedWindowsOnExit = 1;
  EXPECT_FALSE(linked_.exitMayBegin(true));
  // 1,000 ms is four whole looks of 250 ms, so the next one falls exactly 250 ms later. The 249
  // and 1 below step up to it and onto it.
  clock_.advance(1'000);
  EXPECT_TRUE(window_.exits.empty());

  // The window's wait looks at its linked windows every 250 ms: the next look after the end exits.
  process.end();
  clock_.advance(249);
  EXPECT_TRUE(window_.exits.empty());
  clock_.advance(1);
  EXPECT_EQ(window_.exits, std::vector<bool>{true});
  // The dead window is dropped from the list as well, though no close notice came.
  EXPECT_TRUE(linked_.linkedPeers().empty());
}

// The clock is not advanced in this test, so the scheduled attempt does not run and the window
// stays in its state without a main window throughout.
TEST_F(LinkedWindowsComponentTest, ALinkedWindowWhoseMainWindowIsGoneTriesToTakeItsPlace) {
  window_.role = WindowRole::Linked;
  EXPECT_EQ(menuTexts(), (std::vector<std::string>{"(grayed) This is Window 1", "Show the &Main Window"}));
  EXPECT_FALSE(linked_.noMainWindow());

  linked_.primaryGone();
  EXPECT_TRUE(linked_.noMainWindow());
  EXPECT_EQ(window_.status, u"The main Varnek window closed - Window 1 keeps its files and positions");
  EXPECT_TRUE(window_.statusIsProblem);
  EXPECT_EQ(menuTexts(), (std::vector<std::string>{"(grayed) This is Window 1 (no main window now)",
                                                   "(grayed) Show the &Main Window"}));
  // Saying it once is enough; the attempt is scheduled again.
  window_.status.clear();
  linked_.primaryGone();
  EXPECT_TRUE(window_.status.empty());

  // Requests for the main window are refused while there is none.
  IpcCommand settings;
  settings.kind = IpcKind::Activate;
  EXPECT_FALSE(linked_.forwardToPrimary(settings));
  EXPECT_EQ(window_.status, u"There is no main Varnek window right now - try again in a moment");
}

TEST_F(LinkedWindowsComponentTest, ALinkedWindowTriesForTheMainPlace250MsAfterItsMainWindowWent) {
  TaskExecutor background(1, true);
  window_.background = &background;
  window_.role = WindowRole::Linked;
  // Uses the bare product name, which is the main window's scope, while PeerSocket adds an
  // instance to it. The probe holds no election; it just asks whether somebody has the lock.
  const InstanceCoordinator probe(start_.productName);
  linked_.primaryGone();
  clock_.advance(249);
  EXPECT_FALSE(probe.primaryExists());
  // Window 1 tries first: 250 ms after, it holds the instance lock of the main window.
  clock_.advance(1);
  // The election is done on the executor in real time, so the lock may appear a little after the
  // clock's step.
  EXPECT_TRUE(test::waitForQtCondition([&] { return probe.primaryExists(); }));
  background.shutdown(5000);
  window_.background = nullptr;
}

TEST_F(LinkedWindowsComponentTest, ALinkedWindowKeepsTheListItsOwnGroupSends) {
  window_.role = WindowRole::Linked;
  // The entries give the instance, the window number, the title and whether it is the main window.
  // The receiving window is in the list too, and it is kept: both entries are expected below.
  const std::vector<LinkedWindowInfo> windows{{kLinkPeer, 1, u"main", true}, {kLinkSelf, 2, u"me", false}};
  IpcCommand list;
  list.kind = IpcKind::LinkedWindowList;
  list.groupId = std::u16string(32, u'9');
  list.queryArguments = writeLinkedWindowList(windows);
  linked_.adoptLinkedWindowList(list);
  EXPECT_TRUE(linked_.linkedGroupList().empty()) << "another group's list";
  // The same command is sent again with nothing but the group changed, so the group is what
  // decides.
  list.groupId = kLinkGroup;
  linked_.adoptLinkedWindowList(list);
  ASSERT_EQ(linked_.linkedGroupList().size(), 2u);
  EXPECT_EQ(linked_.linkedGroupList()[0].title, u"main");
  EXPECT_TRUE(linked_.linkedGroupList()[0].primary);
}

TEST_F(LinkedWindowsComponentTest, TheCommandsFollowTheWindowsRole) {
  CommandTable table;
  linked_.registerCommands(table);
  // The two numbers must match the ids under which registerCommands() enters the commands.
  constexpr std::uint16_t kNewLinkedWindow = 40694;
  constexpr std::uint16_t kOpenCopy = 40695;
  struct Case {
    WindowRole role;
    bool newWindowEnabled;
  };
  for (const Case c :
       {Case{WindowRole::Main, true}, Case{WindowRole::Linked, true}, Case{WindowRole::Standalone, false}}) {
    // The commands are registered once and their state is asked again for each role, so it has to
    // be worked out at the time of asking.
    window_.role = c.role;
    const int role = static_cast<int>(c.role);
    EXPECT_EQ(table.state(kNewLinkedWindow)->enabled, c.newWindowEnabled) << role;
    // A standalone window carries it out to say why it has none.
    EXPECT_EQ(table.available(kNewLinkedWindow), true) << role;
    // Without a tab there is nothing to copy.
    EXPECT_FALSE(table.state(kOpenCopy)->enabled) << role;
    EXPECT_EQ(table.available(kOpenCopy), false) << role;
    EXPECT_EQ(table.available(kLinkedWindowBand.first), true) << role;
  }
  // The loop ended with the standalone case, so the window still has that role. The command is
  // disabled there, yet run() reports it as carried out, and what it does is set the explanation
  // as a problem status.
  EXPECT_TRUE(table.run(kNewLinkedWindow));
  EXPECT_EQ(
      window_.status,
      u"Linked windows belong to the main Varnek - this window was started separately (--new-instance, or "
      u"single instance is off)");
  EXPECT_TRUE(window_.statusIsProblem);
}

}  // namespace
}  // namespace qv::app

// The linked windows with a fake window: the main window's list of its linked windows as their reports
// and notices come, the exit while they are open, a linked window whose main window is gone, its menu,
// the group list it is sent, and the commands as the window's role allows them.

#include "app/linked/LinkedWindowsComponent.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/framehost/CommandTable.h"
#include "app/framehost/IActiveViewSource.h"
#include "app/framehost/ISettingsSource.h"
#include "app/framehost/IStatusSink.h"
#include "app/framehost/ITaskExecutors.h"
#include "app/linked/ILinkedWindowsHost.h"
#include "core/settings/Settings.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/handover/LinkedRequestText.h"
#include "ipc/message/IpcCommand.h"

namespace qv::app {
namespace {

// Puts one LinkedWindowsComponent next to a fake window and sends it the commands that other
// processes would send. The fixture's report and closed build those commands, and the tests then
// read the component's peer list, menu, timer periods and the fake's last status. The window's
// role is a plain field of the fake, so a test can turn the same component into a main, linked or
// standalone window between two calls. No timers are run: the periods the component asks for are
// checked as numbers.
const std::u16string kLinkSelf(32, u'1');
const std::u16string kLinkGroup(32, u'2');
// Differs from kLinkSelf, so a report under this id counts as another window's.
const std::u16string kLinkPeer(32, u'a');

// Answers for the window and keeps what the component does to it: the last status, the exits asked
// for and a few counters. Its role is read anew on each call, which lets a test change it midway.
class FakeLinkedWindow : public ILinkedWindowsHost,
                         public IStatusSink,
                         public IActiveViewSource,
                         public ISettingsSource,
                         public ITaskExecutors {
 public:
  Workspace* workspace() const override { return nullptr; }
  WindowRole windowRole() const override { return role; }
  // This and groupId return references, so the ids must be objects that live on and not
  // temporaries.
  const std::u16string& instanceId() const override { return kLinkSelf; }
  const std::u16string& groupId() const override { return kLinkGroup; }
  const std::u16string& mainPipeName() const override { return pipe_; }
  bool exiting() const override { return false; }
  bool destroyed() const override { return false; }
  bool forensicActive() const override { return false; }
  std::u16string windowTitle() const override { return u"Varnek"; }
  std::uint64_t nativeWindowId() const override { return 0; }
  QWidget& window() override { return window_; }
  std::u16string statusText() const override { return status; }
  void scheduleTrayRefresh(std::int64_t) override { ++trayRefreshes; }
  // Gives a function that does nothing instead of an empty one, because calling an empty
  // std::function throws.
  std::function<void(std::uint64_t)> doorbellPoster() const override {
    return [](std::uint64_t) {};
  }
  std::function<void()> requestsPoster() const override {
    return [] {};
  }

  void takeLinkedInstance(const std::u16string&) override {}
  // Refuses each view, giving a reason along with the 0.
  std::uint32_t openRestoredView(std::uint32_t, const ViewTransferDescriptor&,
                                 std::u16string& reason) override {
    reason = u"no tabs here";
    return 0;
  }
  bool applyTransferredPosition(ViewState&, const FileViewState&) override { return false; }
  void refreshSource(std::uint32_t) override {}
  void activateDocument(std::uint32_t) override {}
  void refreshWorkspaceView() override {}
  void storeTailState(std::uint32_t) override {}
  // One entry for each exit, holding its flag, so the tests see how often an exit was asked for as
  // well as of which kind.
  void exitApplication(bool interactive) override { exits.push_back(interactive); }

  bool saveSettings(bool) override { return true; }
  std::size_t applySettings(Settings) override { return 0; }
  void rebaseSettingsSave() override {}

  // Takes effect at once: the next windowRole() answers Main.
  void takeMainRole() override { role = WindowRole::Main; }
  void serveMainSocket(InstanceCoordinator&) override {}
  void saveAsMainWindow() override {}
  void updateTrayIcon() override {}
  void startAlertServices() override {}
  void refreshMetricsPanelCollection() override {}
  void startAppLogFile() override {}
  void applyMcpHttp() override {}
  void updateWindowTitle() override {}
  void updateStatusStrip() override {}

  // Only the last message is kept, so a test that wants to see whether another one comes has to
  // clear it first.
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override { ++settingsSaves; }
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  WindowRole role = WindowRole::Main;
  std::u16string status;
  bool statusIsProblem = false;
  int trayRefreshes = 0;
  std::vector<bool> exits;
  int settingsSaves = 0;
  Settings settings_;

 private:
  std::u16string pipe_ = u"main-pipe";
  // A real widget, so a QApplication must exist before the fixture is constructed.
  QWidget window_;
};

class LinkedWindowsComponentTest : public ::testing::Test {
 protected:
  // The one fake fills all five places, each time as a different interface.
  LinkedWindowsComponentTest() : linked_(start_, {window_, window_, window_, window_, window_}) {}

  // A report of the linked window `number`, as its process sends it to the main window.
  void report(std::uint32_t number, const std::u16string& instance = kLinkPeer) {
    // The report carries the fixture's own group id; the number is what later appears as "Window
    // 3".
    IpcCommand command = buildLinkedReport(instance, kLinkGroup, number, u"peer", {u"x.log"}, 0, 0, {});
    // The parent's process id stands for the sender: a real process, and not the one this test
    // runs in.
    command.clientProcessId = static_cast<std::uint32_t>(::getppid());
    linked_.linkedCommand(command);
  }
  // Names the closing window by its instance id alone, with neither a number nor a group, so that
  // id must be enough to find it in the list.
  void closed(const std::u16string& instance = kLinkPeer) {
    IpcCommand command;
    command.kind = IpcKind::LinkedWindowClosed;
    command.instanceId = instance;
    command.clientProcessId = static_cast<std::uint32_t>(::getppid());
    linked_.linkedCommand(command);
  }
  // Fills a new menu on each call, so the texts show the present state and never add up. A
  // disabled entry gets the prefix "(grayed) ", which lets one comparison cover both text and
  // state.
  std::vector<std::string> menuTexts() {
    QMenu menu;
    linked_.fillLinkedWindowsMenu(menu);
    std::vector<std::string> texts;
    for (const QAction* action : menu.actions())
      texts.push_back((action->isEnabled() ? "" : "(grayed) ") + action->text().toStdString());
    return texts;
  }

  // The start request and the window are declared before the component because it is constructed
  // from them, and for the same reason they are destroyed after it.
  WindowStartRequest start_;
  FakeLinkedWindow window_;
  LinkedWindowsComponent linked_;
};

TEST_F(LinkedWindowsComponentTest, TheMainWindowListsItsLinkedWindowsAsTheyReportAndClose) {
  // An empty list still gives the menu one entry, a disabled placeholder.
  EXPECT_EQ(menuTexts(), std::vector<std::string>{"(grayed) (none)"});
  report(3);
  ASSERT_EQ(linked_.linkedPeers().size(), 1u);
  EXPECT_EQ(linked_.linkedPeerNames(), std::vector<std::u16string>{u"Window 3"});
  // The name is made from the number 3 and the file from the report's list. The "peer" text that
  // was also sent appears in neither.
  EXPECT_EQ(menuTexts(), std::vector<std::string>{"Window 3 - x.log"});
  // The group's list goes out a moment later, once for a burst of changes.
  EXPECT_EQ(linked_.peersPushPeriodMs(), 300);

  // This window's own report, as it comes back on a linked socket, is no peer.
  report(1, kLinkSelf);
  // The count stays at 1, so the window's own report was neither added nor put in place of the
  // other.
  EXPECT_EQ(linked_.linkedPeers().size(), 1u);

  closed();
  EXPECT_TRUE(linked_.linkedPeers().empty());
  EXPECT_TRUE(linked_.linkedPeerNames().empty());

  // Only the main window keeps the list.
  window_.role = WindowRole::Linked;
  // The list was emptied just before, so a report accepted in the linked role would show as one
  // entry.
  report(4);
  EXPECT_TRUE(linked_.linkedPeers().empty());
}

// The result tells the caller whether it may exit now. False means that the component has taken
// the exit over and calls exitApplication itself later.
TEST_F(LinkedWindowsComponentTest, ExitingWithLinkedWindowsFollowsTheChosenMode) {
  EXPECT_TRUE(linked_.decideExitWithLinkedWindows(true)) << "no linked windows: nothing to decide";
  report(3);

  // Ask, when there is nobody to ask, and Leave Them Running both exit at once.
  window_.settings_.general.linkedWindowsOnExit = 0;
  EXPECT_TRUE(linked_.decideExitWithLinkedWindows(false));
  window_.settings_.general.linkedWindowsOnExit = 2;
  EXPECT_TRUE(linked_.decideExitWithLinkedWindows(true));
  // A period of 0 means that nothing is being waited for; neither of the two modes above started a
  // wait.
  EXPECT_EQ(linked_.exitPollPeriodMs(), 0);

  // Close Linked Windows waits for them: the exit comes when the last one said it closed.
  window_.settings_.general.linkedWindowsOnExit = 1;
  // One window is still listed, which gives the 1 in the status text and starts the 250 ms poll.
  EXPECT_FALSE(linked_.decideExitWithLinkedWindows(false));
  EXPECT_EQ(window_.status, u"Closing 1 linked window(s)…");
  EXPECT_EQ(linked_.exitPollPeriodMs(), 250);
  // The repeated request must not start another wait, or the single exit expected below would come
  // twice.
  EXPECT_FALSE(linked_.decideExitWithLinkedWindows(false)) << "a second exit waits for the first";
  EXPECT_TRUE(window_.exits.empty());
  closed();
  // Exactly one exit, with the flag false that the request was made with. The notice alone brings
  // it about, without a poll in between.
  EXPECT_EQ(window_.exits, std::vector<bool>{false});
  EXPECT_EQ(linked_.exitPollPeriodMs(), 0);
}

TEST_F(LinkedWindowsComponentTest, ALinkedWindowWhoseMainWindowIsGoneTriesToTakeItsPlace) {
  window_.role = WindowRole::Linked;
  // The ampersand marks the menu's keyboard letter and is part of the text that QAction returns.
  EXPECT_EQ(menuTexts(), (std::vector<std::string>{"(grayed) This is Window 1", "Show the &Main Window"}));
  // A linked window takes its main window to be there until it is told otherwise.
  EXPECT_FALSE(linked_.noMainWindow());

  linked_.primaryGone();
  EXPECT_TRUE(linked_.noMainWindow());
  EXPECT_EQ(window_.status, u"The main Varnek window closed - Window 1 keeps its files and positions");
  EXPECT_TRUE(window_.statusIsProblem);
  EXPECT_EQ(linked_.successionPeriodMs(), 250);
  // The entry for the main window stays in the menu but is disabled, as there is nothing to show,
  // and the first line now says why.
  EXPECT_EQ(menuTexts(), (std::vector<std::string>{"(grayed) This is Window 1 (no main window now)",
                                                   "(grayed) Show the &Main Window"}));
  // Saying it once is enough; the attempt is scheduled again.
  window_.status.clear();
  linked_.primaryGone();
  EXPECT_TRUE(window_.status.empty());
  EXPECT_EQ(linked_.successionPeriodMs(), 250);

  // Requests for the main window are refused while there is none.
  IpcCommand settings;
  settings.kind = IpcKind::Activate;
  // The request is answered with false and a message, so it is not silently lost.
  EXPECT_FALSE(linked_.forwardToPrimary(settings));
  EXPECT_EQ(window_.status, u"There is no main Varnek window right now - try again in a moment");
}

TEST_F(LinkedWindowsComponentTest, ALinkedWindowKeepsTheListItsOwnGroupSends) {
  window_.role = WindowRole::Linked;
  // The list names the receiving window too, as the group's second member.
  const std::vector<LinkedWindowInfo> windows{{kLinkPeer, 1, u"main", true}, {kLinkSelf, 2, u"me", false}};
  IpcCommand list;
  list.kind = IpcKind::LinkedWindowList;
  // As long as the real group id, so it is the value and not the length that gets the list
  // refused.
  list.groupId = std::u16string(32, u'9');
  list.queryArguments = writeLinkedWindowList(windows);
  linked_.adoptLinkedWindowList(list);
  EXPECT_TRUE(linked_.linkedGroupList().empty()) << "another group's list";
  // The contents stay as they were and only the group id changes, so that alone decides whether
  // the list is adopted.
  list.groupId = kLinkGroup;
  linked_.adoptLinkedWindowList(list);
  // Both entries are kept, this window's own included, unlike in the main window's peer list.
  ASSERT_EQ(linked_.linkedGroupList().size(), 2u);
  EXPECT_EQ(linked_.linkedGroupList()[0].title, u"main");
  EXPECT_TRUE(linked_.linkedGroupList()[0].primary);
}

TEST_F(LinkedWindowsComponentTest, TheCommandsFollowTheWindowsRole) {
  CommandTable table;
  // Registered once, before the loop changes the role, so the answers below must be worked out
  // when they are asked for.
  linked_.registerCommands(table);
  constexpr std::uint16_t kNewLinkedWindow = 40694;
  constexpr std::uint16_t kOpenCopy = 40695;
  struct Case {
    WindowRole role;
    bool newWindowEnabled;
  };
  // Standalone has to stay the last case: the loop leaves the window in that role, and the run
  // after it depends on this.
  for (const Case c :
       {Case{WindowRole::Main, true}, Case{WindowRole::Linked, true}, Case{WindowRole::Standalone, false}}) {
    window_.role = c.role;
    const int role = static_cast<int>(c.role);
    // Enabled and available are separate answers. For the standalone window the first is false and
    // the second true, so the item looks disabled but can still be run.
    EXPECT_EQ(table.state(kNewLinkedWindow)->enabled, c.newWindowEnabled) << role;
    // A standalone window carries it out to say why it has none.
    EXPECT_EQ(table.available(kNewLinkedWindow), true) << role;
    // Without a tab there is nothing to copy.
    EXPECT_FALSE(table.state(kOpenCopy)->enabled) << role;
    EXPECT_EQ(table.available(kOpenCopy), false) << role;
    EXPECT_EQ(table.available(kLinkedWindowBand.first), true) << role;
  }
  // Runs in the standalone role and still returns true, since the command was carried out even
  // though all it did was explain itself.
  EXPECT_TRUE(table.run(kNewLinkedWindow));
  EXPECT_EQ(
      window_.status,
      u"Linked windows belong to the main Varnek - this window was started separately (--new-instance, or "
      u"single instance is off)");
  EXPECT_TRUE(window_.statusIsProblem);
}

}  // namespace
}  // namespace qv::app

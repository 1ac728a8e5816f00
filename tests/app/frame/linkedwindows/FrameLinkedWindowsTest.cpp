// The windows of a linked group through real frames and real sockets: settings the main window saves
// reach its linked windows, a linked window takes them from the file, and the exit question marks a
// linked window that does not answer as not responding.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/explorer/CExplorerPanel.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/LinkedStart.h"
#include "app/frame/support/McpWindow.h"
#include "app/frame/support/ShownFrame.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/mcphttp/IMcpHttpAccess.h"
#include "app/mcphttp/McpHttpRuntime.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/status/StatusComponent.h"
#include "app/transfer/ITransferGroup.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingsText.h"
#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/handover/LinkedRequestText.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr char16_t kScope[] = u"VarnekLinkedWindowsTest";
constexpr std::uint16_t kDarkThemeCommand = 40055;
const std::u16string kPeer(32, u'b');
const std::u16string kOtherPeer(32, u'c');
const std::u16string kGonePeer(32, u'f');

// A runtime folder of the test's own, so that the sockets of the test never meet a running Varnek.
class FrameLinkedWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    runtime.enter(folder.path("run"));
    start.productName = kScope;
    start.restoreSession = false;
    test::useTestDataFolder(start, folder);
  }
  void TearDown() override {
    frame.reset();
    runtime.leave();
  }

  void startMainWindow() {
    coordinator = std::make_unique<InstanceCoordinator>(kScope);
    ASSERT_EQ(coordinator->elect({}, 1000), ElectionResult::Primary);
    start.coordinator = coordinator.get();
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  }

  // A linked window that joined the main window: its report, as if it came from another process.
  void joinPeer(const std::u16string& instance, std::uint32_t number) {
    IpcCommand report =
        buildLinkedReport(instance, frame->groupId(), number, u"linked", {u"x.log"}, 0, 0, {});
    report.clientProcessId = static_cast<std::uint32_t>(::getppid());
    frame->handleIpcCommand(report);
  }

  test::TempFolder folder;
  test::PrivateRuntime runtime;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

// An AI client asking the main window hears of its linked windows too: two joined, three windows.
TEST_F(FrameLinkedWindowsTest, AnAiClientIsToldOfTheLinkedWindows) {
  startMainWindow();
  frame->settings().mcp.allowWindow = true;
  joinPeer(kPeer, 2);
  joinPeer(kOtherPeer, 3);
  const mcp::ToolOutcome instances = test::callOverSocket(*coordinator, u"instances");
  ASSERT_FALSE(instances.isError()) << toUtf8(instances.message);
  EXPECT_EQ(test::memberAt(instances.answer, {u"count"}), u"3") << instances.answer;
  for (const std::u16string& peer : {kPeer, kOtherPeer})
    EXPECT_NE(instances.answer.find(toUtf8(peer)), std::string::npos) << instances.answer;
  EXPECT_NE(instances.answer.find("\"linked\""), std::string::npos) << instances.answer;
  const mcp::ToolOutcome status = test::callOverSocket(*coordinator, u"status");
  ASSERT_FALSE(status.isError()) << toUtf8(status.message);
  EXPECT_NE(status.answer.find("\"linkedWindows\":2"), std::string::npos) << status.answer;
}

TEST_F(FrameLinkedWindowsTest, SettingsSavedInTheMainWindowAreNoticedToItsLinkedWindows) {
  startMainWindow();
  joinPeer(kPeer, 2);
  InstanceCoordinator peer(windowInstanceScope(kScope, kPeer));
  ASSERT_EQ(peer.elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(peer.startServer([] {}));

  frame->dispatchCommand(kDarkThemeCommand);
  // The group's window list reaches it too; the notice comes once the save is done.
  std::optional<IpcCommand> notice;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    for (IpcCommand& command : peer.takeRequests())
      if (command.kind == IpcKind::SettingsNotice) notice = std::move(command);
    return notice.has_value();
  }));
  EXPECT_EQ(notice->groupId, frame->groupId());
  peer.stop();
}

TEST_F(FrameLinkedWindowsTest, ALinkedWindowTakesTheSettingsTheMainWindowSavedOnlyFromItsOwnGroup) {
  const std::u16string group(32, u'a');
  const std::u16string instance(32, u'd');
  // The main window's socket takes the linked window's reports, so that it stays a linked window.
  InstanceCoordinator main(kScope);
  ASSERT_EQ(main.elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(main.startServer([] {}));
  LinkedGroupRequest linked;
  linked.group = group;
  linked.instance = instance;
  linked.parentPid = static_cast<std::uint32_t>(::getpid());
  start.linked = linked;
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  ASSERT_EQ(frame->settings().appearance.theme, 0);
  // The AI access rules are the main window's: this Explorer has no AI Access menu to offer.
  ASSERT_NE(test::panelOf<CExplorerPanel>(*frame), nullptr);
  EXPECT_FALSE(test::panelOf<CExplorerPanel>(*frame)->callbacks.aiAccessView);
  EXPECT_FALSE(test::panelOf<CExplorerPanel>(*frame)->callbacks.aiAccessAction);

  // The main window saved a dark theme, a longer rotation history and MCP over HTTP turned on.
  Settings saved = frame->settings();
  saved.appearance.theme = 2;
  saved.rotation.seriesHistory = frame->settings().rotation.seriesHistory + 3;
  saved.mcp.httpEnabled = true;
  std::ofstream(folder.path("data/settings.ini"), std::ios::binary) << writeSettingsText(saved);

  const std::u16string pipe = InstanceCoordinator(windowInstanceScope(kScope, instance)).pipeName();
  IpcCommand notice;
  notice.kind = IpcKind::SettingsNotice;
  notice.groupId = std::u16string(32, u'e');
  ASSERT_TRUE(sendIpcCommand(pipe, notice, 2000));
  // The group's window list, sent behind it, is taken after it.
  IpcCommand list;
  list.kind = IpcKind::LinkedWindowList;
  list.groupId = group;
  list.queryArguments = writeLinkedWindowList({LinkedWindowInfo{std::u16string(32, u'f'), 1, u"main", true}});
  ASSERT_TRUE(sendIpcCommand(pipe, list, 2000));
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return !test::peerOf<ITransferGroup>(*frame).linkedGroupList().empty(); }));
  EXPECT_EQ(frame->settings().appearance.theme, 0) << "a notice of another group";

  const std::uint64_t before = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  notice.groupId = group;
  ASSERT_TRUE(sendIpcCommand(pipe, notice, 2000));
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->settings().appearance.theme == 2; }));
  EXPECT_EQ(frame->settings().rotation.seriesHistory, saved.rotation.seriesHistory);
  const AppLog::Batch logged =
      AppLog::instance().entriesSince(before, LogCategory::Application, LogLevel::Info);
  bool adopted = false;
  for (const LogEntry& entry : logged.entries)
    adopted = adopted || entry.text == u"Settings adopted from the main window: 3 changed";
  EXPECT_TRUE(adopted);
  // Only the main window listens: the linked window says why it does not.
  EXPECT_EQ(test::peerOf<IMcpHttpAccess>(*frame).mcpHttpStatus().state, McpHttpStatus::NotAllowed);
  EXPECT_EQ(test::peerOf<IMcpHttpAccess>(*frame).mcpHttpStatus().text,
            u"The main Varnek window listens for AI clients.");
  main.stop();
}

// The main window's process ends while a linked window runs: the linked window's next report finds no
// main window, and after its wait it takes the instance lock and becomes the main window itself.
TEST_F(FrameLinkedWindowsTest, ALinkedWindowLeftByItsMainWindowBecomesTheMainWindow) {
  std::unique_ptr<InstanceCoordinator> main = test::mainWindowCoordinator(kScope);
  test::startAsLinkedWindow(start);
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  ASSERT_EQ(frame->windowRole(), WindowRole::Linked);
  const std::uint32_t number = test::peerOf<ITransferGroup>(*frame).windowNumber();

  // A new tab is reported to the main window.
  test::openFileInFrame(*frame, folder.write("a.log", "one\n"));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    for (const IpcCommand& command : main->takeRequests())
      if (command.kind == IpcKind::LinkedWindowReport) return true;
    return false;
  }));

  const std::uint64_t before = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  main.reset();  // the main window's process ends: its lock and its socket go with it
  test::openFileInFrame(*frame, folder.write("b.log", "two\n"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->windowRole() == WindowRole::Main; }));
  std::vector<std::u16string> logged;
  for (const LogEntry& entry :
       AppLog::instance().entriesSince(before, LogCategory::Application, LogLevel::Info).entries)
    logged.push_back(entry.text);
  const auto has = [&](const std::u16string& text) {
    return std::find(logged.begin(), logged.end(), text) != logged.end();
  };
  EXPECT_TRUE(has(format(u"The main Varnek window is gone; window {} keeps working", number)));
  EXPECT_TRUE(has(format(u"Window {} is the main Varnek window now", number)));
  // A later start finds this window as the main one.
  EXPECT_TRUE(InstanceCoordinator(kScope).primaryExists());
}

// The window that took the main window's place monitors the sources the main window saved, as a main
// window does from its start.
TEST_F(FrameLinkedWindowsTest, TheWindowThatBecameTheMainWindowMonitorsTheSavedSources) {
  Settings saved;
  MonitoredSource source;
  source.path = utf8ToUtf16(folder.write("watched.log", "one\n"));
  saved.monitoredSources.push_back(source);
  std::ofstream(utf16ToUtf8(start.paths.settingsFile), std::ios::binary) << writeSettingsText(saved);
  std::unique_ptr<InstanceCoordinator> main = test::mainWindowCoordinator(kScope);
  test::startAsLinkedWindow(start);
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  test::openFileInFrame(*frame, folder.write("a.log", "one\n"));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    for (const IpcCommand& command : main->takeRequests())
      if (command.kind == IpcKind::LinkedWindowReport) return true;
    return false;
  }));
  EXPECT_EQ(frame->components().monitoring_->backgroundMonitoredCount(), 0u)
      << "the main window monitors them";

  main.reset();
  test::openFileInFrame(*frame, folder.write("b.log", "two\n"));
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->windowRole() == WindowRole::Main; }));
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return frame->components().monitoring_->backgroundMonitoredCount() == 1; }));
}

// A source the linked window was asked to open but cannot is named in its status bar with the reason.
TEST_F(FrameLinkedWindowsTest, ASourceTheLinkedWindowCannotOpenIsNamedWithTheReason) {
  InstanceCoordinator main(kScope);
  ASSERT_EQ(main.elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(main.startServer([] {}));
  const std::string gone = folder.write("gone.log", "gone line\n");
  std::filesystem::remove(gone);
  struct Case {
    std::uint8_t kind;
    std::u16string path;
    std::u16string shown;
  };
  const Case cases[] = {
      {0, utf8ToUtf16(gone), u"The linked window could not open gone.log: the file is not there any more"},
      {0, folder.wide("data"), u"The linked window could not open data: a folder, not a file"},
      {1, u"/var/log/syslog", u"The linked window could not open /var/log/syslog: not an event source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.path));
    frame.reset();
    LinkedGroupRequest linked;
    linked.group = std::u16string(32, u'a');
    linked.instance = std::u16string(32, u'd');
    linked.parent = std::u16string(32, u'f');
    linked.parentPid = static_cast<std::uint32_t>(::getpid());
    LinkedSource source;
    source.kind = c.kind;
    source.path = c.path;
    linked.sources.push_back(source);
    // As the main window hands it over: written, and read back by the new window's start.
    auto handed = readLinkedGroupRequest(writeLinkedGroupRequest(linked));
    ASSERT_TRUE(handed) << toUtf8(handed.problem());
    start.linked = *handed;
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
    QCoreApplication::sendPostedEvents(frame.get(), frameEventType(FrameMessage::StartupContinue));
    EXPECT_EQ(frame->components().status_->statusText(), c.shown);
    EXPECT_EQ(frame->workspace()->activeView(), nullptr);
  }
  frame.reset();
  main.stop();
}

// The lock files of a linked window (its own instance lock and its number in the group) are names only
// that window uses: they go with the window instead of piling up in the runtime folder.
TEST_F(FrameLinkedWindowsTest, AnEndedLinkedWindowLeavesNoLockFileBehind) {
  const std::string group(32, 'a');
  const std::string instance(32, 'd');
  InstanceCoordinator main(kScope);
  ASSERT_EQ(main.elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(main.startServer([] {}));
  LinkedGroupRequest linked;
  linked.group = utf8ToUtf16(group);
  linked.instance = utf8ToUtf16(instance);
  linked.parentPid = static_cast<std::uint32_t>(::getpid());
  start.linked = linked;
  const auto locksOfTheWindow = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path("run"))) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".lock") &&
          (name.find(group) != std::string::npos || name.find(instance) != std::string::npos))
        found.push_back(name);
    }
    return found;
  };
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  EXPECT_EQ(locksOfTheWindow().size(), 2u);
  frame.reset();
  EXPECT_TRUE(locksOfTheWindow().empty());
  main.stop();
}

TEST_F(FrameLinkedWindowsTest, TheExitQuestionMarksALinkedWindowThatDoesNotAnswerAsNotResponding) {
  startMainWindow();
  joinPeer(kPeer, 2);
  joinPeer(kOtherPeer, 3);
  joinPeer(kGonePeer, 4);
  // Window 2 takes requests but its window never answers; window 3 answers every ping; window 4 has no
  // socket (gone, which its process watch tells), so nothing says it hangs.
  InstanceCoordinator hung(windowInstanceScope(kScope, kPeer));
  ASSERT_EQ(hung.elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(hung.startServer([] {}));
  InstanceCoordinator answering(windowInstanceScope(kScope, kOtherPeer));
  ASSERT_EQ(answering.elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(answering.startServer([] {}));
  std::atomic<bool> stop{false};
  std::thread answerer([&] {
    while (!stop.load()) {
      for (IpcCommand& command : answering.takeRequests())
        if (command.kind == IpcKind::Ping && command.answer) command.answer->set("ok");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });

  frame->settings().general.linkedWindowsOnExit = 0;
  QString shown;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    for (const QLabel* label : dialog.findChildren<QLabel*>()) shown += label->text() + QStringLiteral("\n");
    dialog.close();
  }});
  frame->exitApplication(true);
  stop = true;
  answerer.join();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(shown.contains(QStringLiteral("Window 2 - x.log (not responding)"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Window 3 - x.log\n"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Window 4 - x.log\n"))) << shown.toStdString();
  EXPECT_FALSE(frame->exiting());
  hung.stop();
  answering.stop();
}

}  // namespace
}  // namespace qv::app

// Tabs moved between the windows of a linked group, through the real main window: the tab menu's Move
// to Window sends the tab to a linked window's socket and closes it only once that window took it; a tab
// sent here opens, is answered once, and is refused for every reason a transfer can be refused; and the
// exit closes the linked windows or leaves them running.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/linkedwindows/CLinkedWindowDlg.h"
#include "app/menus/MainMenu.h"
#include "app/status/StatusComponent.h"
#include "app/transfer/ITabDragTransfer.h"
#include "app/views/drag/ViewDrag.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/instance/ObjectNames.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "workspace/model/Workspace.h"
#include "workspace/transfer/ViewTransferExchange.h"
#include "workspace/transfer/ViewTransferText.h"

namespace qv::app {
namespace {

constexpr char16_t kScope[] = u"VarnekTransferTest";
const std::u16string kPeer(32, u'b');

// Opens the context menu of the tab at `tab` and chooses the first window Move to Window offers, when it
// offers one: the windows it offered.
QStringList moveToFirstWindowOnTabMenu(CMainFrame& frame, int tab) {
  QStringList items;
  ui::test::whenMenuOpens([&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (action->text() != QStringLiteral("Move to Win&dow")) continue;
      QMenu* windows = action->menu();
      for (QAction* window : windows->actions()) items.push_back(window->text());
      if (!action->isEnabled() || items.empty()) break;
      menu.setActiveAction(action);
      QTest::keyClick(&menu, Qt::Key_Right);
      windows->setActiveAction(windows->actions()[0]);
      QTest::keyClick(windows, Qt::Key_Return);
      return;
    }
    menu.close();
  });
  CDocTabStrip& strip = frame.workspaceView()->groupOf(frame.workspace()->activePaneId())->tabStrip();
  QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, strip.tabRects()[tab].center());
  return items;
}

class FrameTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    runtime.enter(folder.path("run"));
    coordinator = std::make_unique<InstanceCoordinator>(kScope);
    ASSERT_EQ(coordinator->elect({}, 1000), ElectionResult::Primary);
    start.coordinator = coordinator.get();
    start.productName = kScope;
    test::useTestDataFolder(start, folder);
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
    frame->show();
  }
  void TearDown() override {
    frame.reset();
    runtime.leave();
  }

  std::uint32_t open(const std::string& name) {
    IpcCommand command;
    command.kind = IpcKind::OpenFiles;
    command.paths.push_back(utf8ToUtf16(folder.write(name, name + " line\n")));
    frame->openFiles(command);
    QCoreApplication::processEvents();
    return frame->workspace()->activeView()->viewId;
  }

  std::vector<std::u16string> captions() const {
    std::vector<std::u16string> names;
    for (const std::uint32_t pane : frame->workspace()->layout().paneIds())
      for (const std::uint32_t view : frame->workspace()->layout().findPane(pane)->pane().tabs)
        names.push_back(frame->workspace()->displayNameOf(view));
    return names;
  }

  // A linked window that joined: its report, as if it came from another process.
  void joinPeer(std::uint32_t number) {
    IpcCommand report =
        buildLinkedReport(kPeer, frame->groupId(), number, u"other & more", {u"x.log"}, 0, 0, {});
    report.clientProcessId = static_cast<std::uint32_t>(::getppid());
    frame->handleIpcCommand(report);
  }

  // The first request the peer receives other than the window list, which the main window pushes to
  // its linked windows a moment after one joins and which may come first on a slow run.
  static std::optional<IpcCommand> firstRequest(InstanceCoordinator& peer) {
    std::optional<IpcCommand> first;
    const bool arrived = test::waitForQtCondition([&] {
      for (IpcCommand& command : peer.takeRequests())
        // The window list and the notice of a settings save go to every linked window at any time.
        if (!first && command.kind != IpcKind::LinkedWindowList && command.kind != IpcKind::SettingsNotice)
          first = std::move(command);
      return first.has_value();
    });
    if (!arrived) return std::nullopt;
    return first;
  }

  // A transfer of `name` from the peer, answered by the frame; the reply as read back.
  ViewTransferReply receive(const ViewTransferDescriptor& transfer, std::u16string group = {}) {
    IpcCommand command;
    command.kind = IpcKind::ViewTransfer;
    command.instanceId = kPeer;
    command.groupId = group.empty() ? frame->groupId() : group;
    command.queryArguments = writeViewTransfer(transfer);
    command.answer = std::make_shared<IpcAnswer>();
    frame->handleIpcCommand(command);
    std::string text;
    EXPECT_TRUE(command.answer->waitFor(std::chrono::milliseconds(0), text));
    const auto reply = readViewTransferReply(text);
    return reply ? *reply : ViewTransferReply{false, {}, 0, false, u"unreadable"};
  }

  ViewTransferDescriptor transferOf(const std::string& name, char16_t idDigit) {
    ViewTransferDescriptor transfer;
    transfer.transferId = std::u16string(32, idDigit);
    transfer.group = frame->groupId();
    transfer.sourceInstance = kPeer;
    transfer.sourceView = 3;
    transfer.caption = utf8ToUtf16(name);
    transfer.expires = transferTickNow() + 8000;
    transfer.file.path = utf8ToUtf16(folder.write(name, name + " line\n"));
    return transfer;
  }

  test::TempFolder folder;
  test::PrivateRuntime runtime;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameTransferTest, MoveToWindowHandsTheTabToTheLinkedWindowAndClosesItWhenTaken) {
  open("a.log");
  const std::uint32_t moving = open("b.log");
  joinPeer(2);
  InstanceCoordinator peer(windowInstanceScope(kScope, kPeer));
  ASSERT_EQ(peer.elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(peer.startServer([] {}));

  ASSERT_EQ(moveToFirstWindowOnTabMenu(*frame, 1), QStringList{QStringLiteral("Window 2 - other && more")});

  std::optional<IpcCommand> arrived = firstRequest(peer);
  ASSERT_TRUE(arrived);
  ASSERT_EQ(arrived->kind, IpcKind::ViewTransfer);
  EXPECT_EQ(arrived->instanceId, frame->instanceId());
  const auto transfer = readViewTransfer(arrived->queryArguments);
  ASSERT_TRUE(transfer);
  EXPECT_EQ(transfer->caption, u"b.log");
  EXPECT_EQ(transfer->sourceView, moving);
  EXPECT_EQ(transfer->sourceInstance, frame->instanceId());
  // Until the linked window answers, the tab stays, and a second move of it is refused.
  EXPECT_EQ(captions(), (std::vector<std::u16string>{u"a.log", u"b.log"}));
  moveToFirstWindowOnTabMenu(*frame, 1);
  EXPECT_EQ(frame->components().status_->statusText(), u"b.log is moving already");
  arrived->answer->set(writeViewTransferReply({true, transfer->transferId, 8, false, {}}));
  ASSERT_TRUE(test::waitForQtCondition([&] { return captions().size() == 1; }));
  EXPECT_EQ(captions(), (std::vector<std::u16string>{u"a.log"}));
  EXPECT_EQ(frame->components().status_->statusText(), u"Moved b.log to Window 2");
  peer.stop();
}

// A compressed log's tab is decompressed by this window: moving it is refused before any window starts,
// and the menus offer it greyed.
TEST_F(FrameTransferTest, ACompressedLogsTabIsRefusedBeforeAWindowStarts) {
  const std::string gz = folder.path("app.log.gz");
  test::writeCompressed(gz, test::Filter::Gzip, "one\ntwo\n");
  IpcCommand command;
  command.kind = IpcKind::OpenFiles;
  command.paths.push_back(utf8ToUtf16(gz));
  frame->openFiles(command);
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->workspace()->sessionByPath(utf8ToUtf16(gz)); }));
  const std::u16string refusal =
      u"This tab cannot move to another window: app.log.gz is decompressed by this window - open it in the "
      u"other window by its name";

  EXPECT_FALSE(test::openedMenuItemEnabled(*frame->menuBar(), 40748));
  bool offered = true;
  ui::test::whenMenuOpens([&](QMenu& menu) {
    for (QAction* action : menu.actions())
      if (action->text() == QStringLiteral("Move to New &Window")) offered = action->isEnabled();
    menu.close();
  });
  CDocTabStrip& strip = frame->workspaceView()->groupOf(frame->workspace()->activePaneId())->tabStrip();
  QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, strip.tabRects()[0].center());
  EXPECT_FALSE(offered);

  // Asked anyway (a shortcut, a drag out of the window): refused, and no window was started.
  frame->dispatchCommand(40748);
  EXPECT_EQ(frame->components().status_->statusText(), refusal);
  test::peerOf<ITabDragTransfer>(*frame).moveTabToNewWindow(frame->workspace()->activeView()->viewId,
                                                            QPoint(10, 10), true);
  EXPECT_EQ(frame->components().status_->statusText(), refusal);
  EXPECT_EQ(captions(), std::vector<std::u16string>{u"app.log.gz"});
}

// New Linked Window counts only the tabs the new window can open, and says which stay here.
TEST_F(FrameTransferTest, ANewLinkedWindowCountsTheTabsItCanOpenAndSaysWhichStay) {
  start.paths.executablePath = u"/bin/true";
  open("a.log");
  const std::string gz = folder.path("app.log.gz");
  test::writeCompressed(gz, test::Filter::Gzip, "one\n");
  IpcCommand command;
  command.kind = IpcKind::OpenFiles;
  command.paths.push_back(utf8ToUtf16(gz));
  frame->openFiles(command);
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->workspace()->sessionByPath(utf8ToUtf16(gz)); }));

  QString offered;
  test::ModalAnswers answers({[&](QWidget& widget) {
    auto* dialog = dynamic_cast<CLinkedWindowDlg*>(&widget);
    ASSERT_NE(dialog, nullptr);
    offered = dialog->choiceButton(2)->text();
    dialog->choiceButton(2)->click();
    dialog->openButton()->click();
  }});
  QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(offered, QStringLiteral("&All open sources (1)"));
  EXPECT_EQ(
      frame->components().status_->statusText(),
      u"Opening a.log in a new linked window… - app.log.gz stays here: only this window reads them (archive "
      u"entries, compressed logs and metrics) - open them there by name");
}

TEST_F(FrameTransferTest, AReceivedTabOpensOnceAndEachRefusalHasItsReason) {
  open("a.log");
  const ViewTransferDescriptor first = transferOf("c.log", u'1');
  const ViewTransferReply taken = receive(first);
  ASSERT_TRUE(taken.ok) << toUtf8(taken.reason);
  EXPECT_NE(taken.view, 0u);
  EXPECT_EQ(captions(), (std::vector<std::u16string>{u"a.log", u"c.log"}));
  EXPECT_EQ(frame->components().status_->statusText(), u"Moved c.log here");
  EXPECT_EQ(receive(first), taken);  // a retry of the same transfer opens nothing more
  EXPECT_EQ(captions().size(), 2u);

  // The sender asked first: the transfer that arrives afterwards is refused.
  IpcCommand question;
  question.kind = IpcKind::TransferQuestion;
  question.instanceId = kPeer;
  question.groupId = frame->groupId();
  question.queryArguments = writeTransferStatusQuestion(std::u16string(32, u'2'));
  question.answer = std::make_shared<IpcAnswer>();
  frame->handleIpcCommand(question);
  std::string answered;
  ASSERT_TRUE(question.answer->waitFor(std::chrono::milliseconds(0), answered));
  EXPECT_EQ(readViewTransferReply(answered)->reason, u"it was not received in time - nothing was moved");

  struct Case {
    const char* what;
    ViewTransferDescriptor transfer;
    std::u16string group;
    std::u16string reason;
  };
  ViewTransferDescriptor late = transferOf("d.log", u'3');
  late.expires = 1;
  ViewTransferDescriptor foreign = transferOf("d.log", u'4');
  foreign.group = std::u16string(32, u'c');
  ViewTransferDescriptor own = transferOf("d.log", u'5');
  own.sourceInstance = frame->instanceId();
  ViewTransferDescriptor named = transferOf("d.log", u'6');
  named.sourceInstance = std::u16string(32, u'd');
  ViewTransferDescriptor dropped = transferOf("d.log", u'7');
  dropped.ticket = std::u16string(32, u'e');
  // Sources this window cannot open: each says why, in the sender's words for a tab that stays there.
  ViewTransferDescriptor gone = transferOf("gone.log", u'9');
  std::filesystem::remove(utf16ToUtf8(gone.file.path));
  ViewTransferDescriptor notEvents = transferOf("d.log", u'a');
  notEvents.kind = ViewKind::EventLog;
  notEvents.events.source = u"/var/log/syslog";
  ViewTransferDescriptor folderTab = transferOf("d.log", u'b');
  folderTab.file.path = folder.wide("data");
  const Case cases[] = {
      {"asked first", transferOf("d.log", u'2'), {}, u"it was not received in time - nothing was moved"},
      {"late", late, {}, u"it arrived too late (the window was busy) - nothing was moved"},
      {"other group", foreign, {}, u"it comes from a Varnek window that is not linked to this one"},
      {"sender of another group", transferOf("d.log", u'8'), std::u16string(32, u'c'),
       u"it comes from a Varnek window that is not linked to this one"},
      {"own view", own, {}, u"it is this window's own view"},
      {"names another window", named, {}, u"the transfer names another window than the one that sent it"},
      {"unknown drop", dropped, {}, u"the drop expired - drag the tab again"},
      {"file removed", gone, {}, u"the file could not be opened there"},
      {"a folder", folderTab, {}, u"the file could not be opened there"},
      // Refused as it is read, before anything opens; the Output view names the fault.
      {"not an event source", notEvents, {}, u"the transfer could not be read"},
  };
  const std::uint64_t before = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  for (const Case& c : cases) {
    const ViewTransferReply reply = receive(c.transfer, c.group);
    EXPECT_FALSE(reply.ok) << c.what;
    EXPECT_EQ(reply.reason, c.reason) << c.what;
  }
  std::vector<std::u16string> logged;
  for (const LogEntry& entry :
       AppLog::instance().entriesSince(before, LogCategory::Application, LogLevel::Info).entries)
    logged.push_back(entry.text);
  for (const std::u16string_view line :
       {u"A tab from another window could not open here: the file could not be opened there",
        u"A tab from another window was refused: events: not an event source"})
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const std::u16string& text) {
      return text.starts_with(line);
    })) << toUtf8(line);
  IpcCommand unreadable;
  unreadable.kind = IpcKind::ViewTransfer;
  unreadable.queryArguments = "{}";
  unreadable.answer = std::make_shared<IpcAnswer>();
  frame->handleIpcCommand(unreadable);
  ASSERT_TRUE(unreadable.answer->waitFor(std::chrono::milliseconds(0), answered));
  EXPECT_EQ(readViewTransferReply(answered)->reason, u"the transfer could not be read");
  EXPECT_EQ(captions(), (std::vector<std::u16string>{u"a.log", u"c.log"}));
}

TEST_F(FrameTransferTest, ExitingClosesTheLinkedWindowsOrLeavesThemAsTheSettingSays) {
  joinPeer(2);
  InstanceCoordinator peer(windowInstanceScope(kScope, kPeer));
  ASSERT_EQ(peer.elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(peer.startServer([] {}));

  // Close: the linked window is asked to exit, and the main window goes once it said it closed.
  frame->settings().general.linkedWindowsOnExit = 1;
  frame->exitApplication(true);
  EXPECT_FALSE(frame->exiting());
  EXPECT_EQ(frame->components().status_->statusText(), u"Closing 1 linked window(s)…");
  std::optional<IpcCommand> arrived = firstRequest(peer);
  ASSERT_TRUE(arrived);
  EXPECT_EQ(arrived->kind, IpcKind::Exit);
  IpcCommand closed;
  closed.kind = IpcKind::LinkedWindowClosed;
  closed.instanceId = kPeer;
  closed.clientProcessId = static_cast<std::uint32_t>(::getppid());
  frame->handleIpcCommand(closed);
  EXPECT_TRUE(frame->exiting());
  peer.stop();
}

TEST_F(FrameTransferTest, AnExitFromAScriptLeavesTheLinkedWindowsRunningWhereTheUserWouldBeAsked) {
  joinPeer(2);
  frame->settings().general.linkedWindowsOnExit = 0;
  frame->exitApplication(false);
  EXPECT_TRUE(frame->exiting());
}

TEST_F(FrameTransferTest, TheLinkedWindowsMenuListsTheWindowsThatJoined) {
  const auto linkedItems = [&] {
    return test::openedPopup(*frame->menuBar(), kLinkedWindowBand.first)->actions();
  };
  ASSERT_EQ(linkedItems().size(), 1);
  EXPECT_EQ(linkedItems()[0]->text(), QStringLiteral("(none)"));
  EXPECT_FALSE(linkedItems()[0]->isEnabled());
  joinPeer(2);
  ASSERT_EQ(linkedItems().size(), 1);
  EXPECT_EQ(linkedItems()[0]->text(), QStringLiteral("Window 2 - x.log"));
  EXPECT_TRUE(linkedItems()[0]->isEnabled());
}

// File > Linked Windows > Window 2 asks that window, on its own socket, to come to the front; a window
// that cannot be asked is named in the status.
TEST_F(FrameTransferTest, ALinkedWindowChosenInTheMenuIsAskedToComeToTheFront) {
  joinPeer(2);
  // The submenu as the user opens it: its items are made then.
  const auto firstLinkedItem = [&]() -> QAction* {
    for (QMenu* popup : frame->menuBar()->findChildren<QMenu*>()) {
      if (commandIdOf(popup->menuAction()) != 40700) continue;
      Q_EMIT popup->aboutToShow();
      return popup->actions().isEmpty() ? nullptr : popup->actions().front();
    }
    return nullptr;
  };
  QAction* item = firstLinkedItem();
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->text(), QStringLiteral("Window 2 - x.log"));
  item->trigger();
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText() == u"Window 2 cannot be brought to the front";
  }));

  InstanceCoordinator peer(windowInstanceScope(kScope, kPeer));
  ASSERT_EQ(peer.elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(peer.startServer([] {}));
  item = firstLinkedItem();
  ASSERT_NE(item, nullptr);
  item->trigger();
  const std::optional<IpcCommand> asked = firstRequest(peer);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->kind, IpcKind::Activate);
}

// A linked window's tab dragged over this one: the status names where it would go and where it comes from.
TEST_F(FrameTransferTest, ATabDraggedInFromALinkedWindowSaysItComesFromThere) {
  open("a.log");
  joinPeer(2);
  ViewDragTicket ticket;
  ticket.group = frame->groupId();
  ticket.instance = kPeer;
  ticket.process = static_cast<std::uint32_t>(::getppid());
  ticket.view = 3;
  ticket.caption = u"x.log";
  const std::unique_ptr<QMimeData> data = makeViewDragData(ticket, std::u16string(32, u'c'));
  CWorkspaceView* view = frame->workspaceView();
  const QPoint at = frame->mapFromGlobal(view->mapToGlobal(view->rect().center()));
  QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &enter);
  QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &move);
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(frame->components().status_->statusText(), u"Move x.log to this pane (from another window)");
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(frame.get(), &leave);
}

TEST(FrameTransferStandalone, AWindowStartedSeparatelyMovesNoTabToOtherWindows) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("data"));
  WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  CMainFrame frame(start);
  ASSERT_TRUE(frame.createWindow(QRect(0, 0, 800, 500)));
  IpcCommand command;
  command.kind = IpcKind::OpenFiles;
  command.paths.push_back(utf8ToUtf16(folder.write("a.log", "a\n")));
  frame.openFiles(command);
  const std::uint32_t view = frame.workspace()->activeView()->viewId;
  EXPECT_TRUE(moveToFirstWindowOnTabMenu(frame, 0).empty());
  frame.dispatchCommand(40748);
  EXPECT_EQ(frame.components().status_->statusText(),
            u"This window was started separately (--new-instance) - it cannot open linked windows");
  test::peerOf<ITabDragTransfer>(frame).transferView(
      view, TransferWindow{std::u16string(32, u'a'), false, 2, 0}, {}, false);
  EXPECT_EQ(
      frame.components().status_->statusText(),
      u"This window was started separately (--new-instance) - it has no linked windows to move tabs to");
}

}  // namespace
}  // namespace qv::app

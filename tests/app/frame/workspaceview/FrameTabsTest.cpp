// Tabs dragged with the mouse in the real window: along their strip, onto another pane and onto the
// edge of a pane; each move is kept in workspace.json.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/dragout/DragGhost.h"
#include "app/evidence/IAiEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/frame/support/FramePeers.h"
#include "app/session/SessionComponent.h"
#include "app/status/StatusComponent.h"
#include "app/transfer/ITabDragTransfer.h"
#include "app/views/drag/ViewDrag.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "ui/base/QtText.h"
#include "workspace/drag/ViewDropNotice.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameTabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("run"));
    ::chmod(folder.path("run").c_str(), 0700);
    coordinator = std::make_unique<InstanceCoordinator>(u"VarnekTabDragTest",
                                                        Result<std::u16string>(folder.wide("run")));
    start.coordinator = coordinator.get();
    test::useTestDataFolder(start, folder);
    // The tab drags run in this loop in place of the platform's: it plays `duringDrag`.
    start.tabDragLoop = [this](std::unique_ptr<QMimeData> data) { return duringDrag(*data); };
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
    frame->show();
  }

  void open(const std::string& name, std::uint32_t flags = 0) {
    IpcCommand command;
    command.kind = IpcKind::OpenFiles;
    command.flags = flags;
    command.paths.push_back(utf8ToUtf16(folder.write(name, name + " line\n")));
    frame->openFiles(command);
    QCoreApplication::processEvents();
  }

  std::vector<std::u16string> captionsOf(std::uint32_t paneId) const {
    std::vector<std::u16string> captions;
    for (const std::uint32_t view : frame->workspace()->layout().findPane(paneId)->pane().tabs)
      captions.push_back(frame->workspace()->displayNameOf(view));
    return captions;
  }

  CDocTabStrip& stripOf(std::uint32_t paneId) const {
    return frame->workspaceView()->groupOf(paneId)->tabStrip();
  }

  // The workspace as saved now: the captions in the order the file lists them.
  std::string savedWorkspace() {
    frame->components().session_->saveWorkspace();
    std::ifstream in(folder.path("data/workspace.json"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Drags tab `index` of the pane out of its strip with the mouse; the drag loop then drops it at `screen`.
  void dragOutAndDrop(std::uint32_t paneId, int index, QPoint screen) {
    duringDrag = [this, screen](const QMimeData& data) {
      const QPoint at = frame->mapFromGlobal(screen);
      QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(frame.get(), &enter);
      QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(frame.get(), &move);
      if (!move.isAccepted()) return false;
      QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(frame.get(), &drop);
      return drop.isAccepted();
    };
    CDocTabStrip& strip = stripOf(paneId);
    const QPoint from = strip.tabRects()[static_cast<std::size_t>(index)].center();
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&strip, from + QPoint(0, strip.height() + 40));
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, strip.height() + 40));
    QCoreApplication::processEvents();
  }

  static std::uint64_t lastLogSequence() {
    return AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Debug).lastSequence;
  }

  // The "Tab moved" lines of the application log after `since`.
  static std::vector<std::u16string> tabMovesLoggedSince(std::uint64_t since) {
    std::vector<std::u16string> lines;
    for (const LogEntry& entry :
         AppLog::instance().entriesSince(since, LogCategory::Application, LogLevel::Debug).entries)
      if (entry.text.starts_with(u"Tab moved: layout ")) lines.push_back(entry.text);
    return lines;
  }

  // One move logged since `since`, with its two times and the layout as it is now.
  void expectOneMoveLogged(std::uint64_t since) const {
    const std::vector<std::u16string> lines = tabMovesLoggedSince(since);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(u" us, panes realised "), std::u16string::npos)
        << ui::toQString(lines[0]).toStdString();
    EXPECT_TRUE(lines[0].ends_with(u" us: " + frame->workspace()->layout().describe()))
        << ui::toQString(lines[0]).toStdString();
  }

  test::TempFolder folder;
  std::unique_ptr<InstanceCoordinator> coordinator;
  std::function<bool(const QMimeData&)> duringDrag;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameTabsTest, ATabDraggedAlongItsStripIsReorderedAndSavedSo) {
  open("a.log");
  open("b.log");
  open("c.log");
  const std::uint32_t pane = frame->workspace()->activePaneId();
  CDocTabStrip& strip = stripOf(pane);
  const QPoint from = strip.tabRects()[0].center();
  const QPoint to(strip.tabRects()[2].right() - 2, from.y());
  QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(&strip, from + QPoint(20, 0));
  QTest::mouseMove(&strip, to);
  QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(captionsOf(pane), (std::vector<std::u16string>{u"b.log", u"c.log", u"a.log"}));
  const std::string saved = savedWorkspace();
  EXPECT_LT(saved.find("b.log"), saved.find("c.log"));
  EXPECT_LT(saved.find("c.log"), saved.find("a.log"));
}

TEST_F(FrameTabsTest, ATabDroppedOnAnotherPaneOrOnAnEdgeLandsThere) {
  open("a.log");
  open("b.log");
  open("c.log", IpcFlag::SplitRight);
  const std::vector<std::uint32_t> panes = frame->workspace()->layout().paneIds();
  ASSERT_EQ(panes.size(), 2u);
  const std::uint32_t left = panes[0];
  const std::uint32_t right = panes[1];
  ASSERT_EQ(captionsOf(left), (std::vector<std::u16string>{u"a.log", u"b.log"}));

  // Into the middle of the other pane: appended behind its tabs, active there, and logged.
  CTabGroupView* rightGroup = frame->workspaceView()->groupOf(right);
  std::uint64_t since = lastLogSequence();
  dragOutAndDrop(left, 0, rightGroup->mapToGlobal(rightGroup->rect().center()));
  EXPECT_EQ(captionsOf(left), (std::vector<std::u16string>{u"b.log"}));
  EXPECT_EQ(captionsOf(right), (std::vector<std::u16string>{u"c.log", u"a.log"}));
  EXPECT_EQ(frame->workspace()->activeView()->viewId,
            frame->workspace()->layout().findPane(right)->pane().tabs[1]);
  expectOneMoveLogged(since);

  // Onto the bottom edge of that pane: a new split below it takes the tab.
  dragOutAndDrop(right, 0,
                 rightGroup->mapToGlobal(QPoint(rightGroup->width() / 2, rightGroup->height() - 10)));
  const std::vector<std::uint32_t> after = frame->workspace()->layout().paneIds();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(captionsOf(after[2]), (std::vector<std::u16string>{u"c.log"}));
  EXPECT_EQ(captionsOf(right), (std::vector<std::u16string>{u"a.log"}));
  const std::string saved = savedWorkspace();
  EXPECT_NE(saved.find("c.log"), std::string::npos);
  EXPECT_GT(saved.find("c.log"), saved.find("a.log"));

  // The only tab of a pane dropped on its own pane stays, says so, and logs no move.
  since = lastLogSequence();
  dragOutAndDrop(left, 0, frame->workspaceView()->groupOf(left)->mapToGlobal(QPoint(60, 200)));
  EXPECT_EQ(captionsOf(left), (std::vector<std::u16string>{u"b.log"}));
  EXPECT_EQ(frame->workspace()->layout().paneIds().size(), 3u);
  EXPECT_TRUE(tabMovesLoggedSince(since).empty());
}

// A click on the other half of a split makes its tab the active view for everyone who follows it: the
// Inspector, Explorer, Metrics and Session hear of it as they do of a tab chosen in the same pane.
TEST_F(FrameTabsTest, AClickIntoTheOtherHalfOfASplitTellsEveryoneOfTheActiveView) {
  open("a.log");
  open("c.log", IpcFlag::SplitRight);
  const std::vector<std::uint32_t> panes = frame->workspace()->layout().paneIds();
  ASSERT_EQ(panes.size(), 2u);
  const std::uint32_t leftView = frame->workspace()->layout().findPane(panes[0])->pane().tabs[0];
  const std::uint32_t rightView = frame->workspace()->layout().findPane(panes[1])->pane().tabs[0];
  ASSERT_EQ(frame->workspace()->activeView()->viewId, rightView);
  // Shared: the subscription lives as long as the window, past this test's body.
  auto heardBox = std::make_shared<std::vector<std::pair<std::uint32_t, std::uint32_t>>>();
  auto& heard = *heardBox;
  frame->state().events_.activeViewChanged.subscribe(
      [heardBox](std::uint32_t previous, std::uint32_t next) { heardBox->emplace_back(previous, next); });

  // The left pane's tab is already the one it shows: the click changes the pane, not the tab.
  CDocTabStrip& strip = stripOf(panes[0]);
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.tabRects()[0].center());
  QCoreApplication::processEvents();
  EXPECT_EQ(frame->workspace()->activeView()->viewId, leftView);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), std::make_pair(rightView, leftView));
  EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral("a.log"))) << frame->windowTitle().toStdString();

  // And back, by a click into the right pane's empty strip area.
  heard.clear();
  CDocTabStrip& right = stripOf(panes[1]);
  QTest::mouseClick(&right, Qt::LeftButton, Qt::NoModifier, QPoint(right.width() - 5, right.height() / 2));
  QCoreApplication::processEvents();
  EXPECT_EQ(frame->workspace()->activeView()->viewId, rightView);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), std::make_pair(leftView, rightView));
}

// A drag over the window is answered by what it carries: a tab before the files beside it, and a tab of
// a window outside the group is refused with the reason.
TEST_F(FrameTabsTest, ADraggedTabIsAnsweredBeforeItsFilesAndAnotherWindowsIsRefused) {
  open("a.log");
  const QPoint middle = frame->workspaceView()->mapTo(frame.get(), frame->workspaceView()->rect().center());
  ViewDragTicket own;
  own.group = frame->groupId();
  own.instance = frame->instanceId();
  own.process = static_cast<std::uint32_t>(::getpid());
  own.view = frame->workspace()->activeView()->viewId;
  own.caption = u"a.log";
  const std::unique_ptr<QMimeData> tabAndFile = makeViewDragData(own);
  tabAndFile->setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.write("x.log", "x\n")))});
  QDragEnterEvent over(middle, Qt::MoveAction, tabAndFile.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &over);
  EXPECT_TRUE(over.isAccepted());
  EXPECT_EQ(frame->components().status_->statusText(), u"a.log stays where it is");
  QDropEvent drop(QPointF(middle), Qt::MoveAction, tabAndFile.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &drop);
  QCoreApplication::processEvents();
  EXPECT_EQ(captionsOf(frame->workspace()->activePaneId()), (std::vector<std::u16string>{u"a.log"}));

  ViewDragTicket foreign = own;
  foreign.group = std::u16string(32, u'a');
  foreign.instance = std::u16string(32, u'b');
  foreign.process = 1;
  const std::unique_ptr<QMimeData> foreignTab = makeViewDragData(foreign);
  QDragEnterEvent overForeign(middle, Qt::MoveAction, foreignTab.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &overForeign);
  EXPECT_EQ(overForeign.dropAction(), Qt::IgnoreAction);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"This Varnek window is not linked to the one the tab comes from - it cannot move here.");
}

TEST_F(FrameTabsTest, TheTabMenuMovesATabToAnotherPaneAndGraysWhatCannotRun) {
  open("a.log");
  open("b.log");
  open("c.log", IpcFlag::SplitRight);
  const std::vector<std::uint32_t> panes = frame->workspace()->layout().paneIds();
  ASSERT_EQ(panes.size(), 2u);
  QStringList enabled;
  QStringList grayed;
  ui::test::whenMenuOpens([&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      (action->isEnabled() ? enabled : grayed).push_back(action->text());
    }
    for (QAction* action : menu.actions()) {
      if (action->text() != QStringLiteral("Move to Pane")) continue;
      menu.setActiveAction(action);
      QTest::keyClick(&menu, Qt::Key_Right);
      QMenu* entries = action->menu();
      ASSERT_TRUE(entries->isVisible());
      ASSERT_EQ(entries->actions().size(), 1);
      EXPECT_EQ(entries->actions()[0]->text(), QStringLiteral("Pane 2 — c.log"));
      entries->setActiveAction(entries->actions()[0]);
      QTest::keyClick(entries, Qt::Key_Return);
    }
  });
  CDocTabStrip& strip = stripOf(panes[0]);
  // Saving evidence waits for the Evidence Store, which opens in the background.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
  const std::uint64_t since = lastLogSequence();
  QTest::mouseClick(&strip, Qt::RightButton, Qt::NoModifier, strip.tabRects()[0].center());
  EXPECT_TRUE(enabled.contains(QStringLiteral("Close &Others")));
  EXPECT_TRUE(enabled.contains(QStringLiteral("Move to New &Split")));
  // A main window opens linked windows, but has none yet to move a tab to.
  EXPECT_TRUE(enabled.contains(QStringLiteral("Move to New &Window")));
  EXPECT_TRUE(grayed.contains(QStringLiteral("Move to Win&dow")));
  EXPECT_TRUE(enabled.contains(QStringLiteral("Save Whole File as E&vidence...")));
  EXPECT_EQ(captionsOf(panes[0]), (std::vector<std::u16string>{u"b.log"}));
  EXPECT_EQ(captionsOf(panes[1]), (std::vector<std::u16string>{u"c.log", u"a.log"}));
  EXPECT_EQ(frame->workspace()->activeView()->viewId,
            frame->workspace()->layout().findPane(panes[1])->pane().tabs[1]);
  expectOneMoveLogged(since);
}

TEST_F(FrameTabsTest, TheTooltipTellsTheFileItsFactsAndNewLinesSinceThePause) {
  open("a.log");
  const std::uint32_t view = frame->workspace()->activeView()->viewId;
  const std::string live = utf16ToUtf8(frame->tabTooltip(view));
  EXPECT_EQ(live.rfind("a.log\n" + folder.path("a.log") + "\n\n", 0), 0u) << live;
  EXPECT_NE(live.find("  ·  UTF-8  ·  "), std::string::npos) << live;
  EXPECT_NE(live.find("LIVE - following the end of the file"), std::string::npos);
  frame->dispatchCommand(40061);
  std::ofstream(folder.path("a.log"), std::ios::app) << "one more\n";
  const bool counted = test::waitForQtCondition(
      [&] { return utf16ToUtf8(frame->tabTooltip(view)).find("PAUSED - +1 new line") != std::string::npos; });
  EXPECT_TRUE(counted) << utf16ToUtf8(frame->tabTooltip(view));
  EXPECT_EQ(utf16ToUtf8(frame->tabTooltip(view)).find("new lines"), std::string::npos);
}

TEST_F(FrameTabsTest, FilesDroppedAtAPanesEdgeOpenInANewSplitAndTheDragSaysSo) {
  open("a.log");
  const std::uint32_t pane = frame->workspace()->activePaneId();
  CTabGroupView* group = frame->workspaceView()->groupOf(pane);
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.write("x.log", "x\n"))),
                 QUrl::fromLocalFile(QString::fromStdString(folder.write("y.log", "y\n")))});
  const QPoint edge = group->mapTo(frame.get(), QPoint(group->width() - 10, group->height() / 2));
  // As the platform does: an enter, then the moves and the drop go to the widget that took the enter.
  QDragEnterEvent over(edge, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &over);
  EXPECT_TRUE(over.isAccepted());
  EXPECT_EQ(frame->components().status_->statusText(), u"Open 2 files in a new split on the right");
  QDropEvent drop(QPointF(edge), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &drop);
  const std::vector<std::uint32_t> panes = frame->workspace()->layout().paneIds();
  ASSERT_EQ(panes.size(), 2u);
  EXPECT_EQ(captionsOf(panes[0]), (std::vector<std::u16string>{u"a.log"}));
  EXPECT_EQ(captionsOf(panes[1]), (std::vector<std::u16string>{u"x.log", u"y.log"}));

  // A folder is shown, not opened; sources from another process's panel are refused with the reason.
  QMimeData folders;
  std::filesystem::create_directories(folder.path("logs"));
  folders.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.path("logs")))});
  QDragEnterEvent overFolder(edge, Qt::CopyAction, &folders, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &overFolder);
  EXPECT_EQ(frame->components().status_->statusText(), u"Show 1 folder in the Explorer");
  QMimeData foreign;
  foreign.setData(QString::fromLatin1(kSourceDragFormat),
                  ui::toQString(formatSourceDrag(1, {{DragItemKind::File, u"/x.log"}})).toUtf8());
  QDragEnterEvent overForeign(edge, Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(frame.get(), &overForeign);
  // Taken with no action, so that its moves still come: the pointer shows that it cannot be dropped.
  EXPECT_EQ(overForeign.dropAction(), Qt::IgnoreAction);
  EXPECT_EQ(frame->components().status_->statusText().rfind(u"Dragged from another Varnek window's panel", 0),
            0u);
}

// A tab dragged onto another window of the group: that window's answer comes over the request socket, is
// taken once and only for the drag under way, and the tab then moves as Move to Window moves it.
class TabDropAnswerTest : public FrameTabsTest {
 protected:
  static inline const std::u16string kOtherWindow = std::u16string(32, u'b');
  static inline const std::u16string kDropTicket = std::u16string(32, u'c');

  // What the window the tab was dropped on sends: `drag` is the id it read from the drag.
  std::string answerOfDrop(const std::u16string& drag, const std::u16string& group) {
    IpcCommand command;
    command.kind = IpcKind::ViewDrop;
    command.instanceId = kOtherWindow;
    command.groupId = group;
    command.queryArguments =
        writeViewDropNotice(ViewDropNotice{drag, ViewDropTicket{kDropTicket, kOtherWindow, false, 3}});
    command.answer = std::make_shared<IpcAnswer>();
    frame->handleIpcCommand(command);
    std::string text;
    command.answer->waitFor(std::chrono::milliseconds(0), text);
    return text;
  }

  // Drags the only tab out of its strip; `otherWindow` plays the other window while the drag runs.
  void dragTheTab(const std::function<bool(const QMimeData&)>& otherWindow) {
    duringDrag = otherWindow;
    CDocTabStrip& strip = frame->workspaceView()->groupOf(frame->workspace()->activePaneId())->tabStrip();
    const QPoint from = strip.tabRects()[0].center();
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&strip, from + QPoint(0, strip.height() + 40));
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, strip.height() + 40));
    QCoreApplication::processEvents();
  }
};

TEST_F(TabDropAnswerTest, TheAnswerToTheDragUnderWayIsTakenOnceAndTheTabMovesToThatWindow) {
  open("a.log");
  std::u16string dragId;
  std::string wrongGroup, stranger, taken, again;
  dragTheTab([&](const QMimeData& data) {
    dragId = ui::fromQString(QString::fromLatin1(data.data(QStringLiteral("Varnek.WorkspaceViewDragId.1"))));
    wrongGroup = answerOfDrop(dragId, std::u16string(32, u'e'));
    stranger = answerOfDrop(std::u16string(32, u'f'), frame->groupId());
    taken = answerOfDrop(dragId, frame->groupId());
    again = answerOfDrop(dragId, frame->groupId());
    return true;
  });
  EXPECT_EQ(dragId.size(), 32u);
  EXPECT_EQ(wrongGroup, "refused: the window is not linked to this one");
  EXPECT_EQ(stranger, "refused: no such drag under way");
  EXPECT_EQ(taken, "taken");
  EXPECT_EQ(again, "refused: no such drag under way");
  // The move goes to the window that answered, by the transfer of Move to Window.
  EXPECT_EQ(frame->components().status_->statusText(), u"Moving a.log to Window 3…");
  // After the drag its id is worth nothing.
  EXPECT_EQ(answerOfDrop(dragId, frame->groupId()), "refused: no such drag under way");
}

// The ghost follows the pointer with the tab's title; where no window takes the tab, outside this one, it
// says that a release opens a new window, and the drag shows its own cursor there in place of a refused
// drop's. It goes when the drag ends.
TEST_F(TabDropAnswerTest, TheGhostFollowsThePointerAndNamesANewWindowOutsideEveryWindow) {
  open("a.log");
  std::u16string inside, outside;
  bool hintGiven = false;
  QPoint shownAt;
  // The drag's own cursors: none over a window (the platform's), the new-window one for a refused drop
  // where the hint is given, and none again back over the window.
  struct Cursors {
    bool refused = false;
    bool move = false;
    bool copy = false;
  };
  const auto cursorsOf = [](const QDrag& drag) {
    return Cursors{!drag.dragCursor(Qt::IgnoreAction).isNull(), !drag.dragCursor(Qt::MoveAction).isNull(),
                   !drag.dragCursor(Qt::CopyAction).isNull()};
  };
  Cursors overWindow, beyondWindows, backOverWindow;
  dragTheTab([&](const QMimeData&) {
    test::peerOf<ITabDragTransfer>(*frame).tabDragFeedback(frame->geometry().center(), true);
    const DragGhost* ghost = frame->findChild<DragGhost*>();
    const QDrag* drag = frame->findChild<QDrag*>();
    if (ghost == nullptr || !ghost->isVisible() || ghost->title() != u"a.log" || drag == nullptr)
      return false;
    inside = ghost->secondLine();
    overWindow = cursorsOf(*drag);
    const QPoint beyond = frame->frameGeometry().bottomRight() + QPoint(300, 300);
    hintGiven = test::peerOf<ITabDragTransfer>(*frame).tabDragFeedback(beyond, false);
    outside = ghost->secondLine();
    shownAt = ghost->pos() - beyond;
    beyondWindows = cursorsOf(*drag);
    test::peerOf<ITabDragTransfer>(*frame).tabDragFeedback(frame->geometry().center(), true);
    backOverWindow = cursorsOf(*drag);
    return true;
  });
  EXPECT_EQ(inside, u"");
  EXPECT_TRUE(hintGiven);
  EXPECT_EQ(outside, u"Release: in a new window");
  EXPECT_EQ(shownAt, QPoint(14, 18));
  ASSERT_NE(frame->findChild<DragGhost*>(), nullptr);
  EXPECT_FALSE(frame->findChild<DragGhost*>()->isVisible());
  EXPECT_FALSE(overWindow.refused || overWindow.move || overWindow.copy);
  EXPECT_TRUE(beyondWindows.refused);
  EXPECT_FALSE(beyondWindows.move || beyondWindows.copy);
  EXPECT_FALSE(backOverWindow.refused || backOverWindow.move || backOverWindow.copy);
  EXPECT_EQ(frame->findChild<QDrag*>(), nullptr);
}

}  // namespace
}  // namespace qv::app

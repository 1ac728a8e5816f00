// A tab of the real window dragged onto another window of the group: that window's answer comes over the
// request socket, is taken once and only for the drag under way, and the tab then moves as Move to Window
// moves it.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QMimeData>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "app/dragout/DragGhost.h"
#include "app/frame/CMainFrame.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/text/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "support/FrameTestPaths.h"
#include "support/TempFolder.h"
#include "ui/base/QtText.h"
#include "workspace/drag/ViewDropNotice.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

const std::u16string kOtherWindow(32, u'b');
const std::u16string kDropTicket(32, u'c');

class ViewDropAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("run"));
    ::chmod(folder.path("run").c_str(), 0700);
    coordinator = std::make_unique<InstanceCoordinator>(u"VarnekViewDropTest",
                                                        Result<std::u16string>(folder.wide("run")));
    start.coordinator = coordinator.get();
    test::useTestDataFolder(start, folder);
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
    frame->show();
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write("a.log", "a line\n")));
    frame->openFiles(open);
    QCoreApplication::processEvents();
  }

  // What the window the tab was dropped on sends: `drag` is the id it read from the drag.
  std::string answerOfDrop(const std::u16string& drag, const std::u16string& group) {
    IpcCommand command;
    command.kind = IpcKind::ViewDrop;
    command.instanceId = kOtherWindow;
    command.groupId = group;
    command.queryArguments =
        writeViewDropNotice(ViewDropNotice{drag, ViewDropTicket{kDropTicket, kOtherWindow, false, 3}});
    command.answer = std::make_shared<IpcAnswer>();
    frame->takeViewDrop(command);
    std::string text;
    command.answer->waitFor(std::chrono::milliseconds(0), text);
    return text;
  }

  // Drags the only tab out of its strip; `duringDrag` plays the other window while the drag runs.
  void dragTheTab(const std::function<bool(const QMimeData&)>& duringDrag) {
    frame->setViewDragRunner([&](std::unique_ptr<QMimeData> data) { return duringDrag(*data); });
    CDocTabStrip& strip = frame->workspaceView()->groupOf(frame->workspace()->activePaneId())->tabStrip();
    const QPoint from = strip.tabRects()[0].center();
    QTest::mousePress(&strip, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(&strip, from + QPoint(0, strip.height() + 40));
    QTest::mouseRelease(&strip, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, strip.height() + 40));
    QCoreApplication::processEvents();
  }

  test::TempFolder folder;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(ViewDropAnswerTest, TheAnswerToTheDragUnderWayIsTakenOnceAndTheTabMovesToThatWindow) {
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
  EXPECT_EQ(frame->statusText(), u"Moving a.log to Window 3…");
  // After the drag its id is worth nothing.
  EXPECT_EQ(answerOfDrop(dragId, frame->groupId()), "refused: no such drag under way");
}

// The ghost follows the pointer with the tab's title; where no window takes the tab, outside this one, it
// says that a release opens a new window. It goes when the drag ends.
TEST_F(ViewDropAnswerTest, TheGhostFollowsThePointerAndNamesANewWindowOutsideEveryWindow) {
  std::u16string inside, outside;
  bool hintGiven = false;
  QPoint shownAt;
  dragTheTab([&](const QMimeData&) {
    frame->tabDragFeedback(frame->geometry().center(), true);
    DragGhost* ghost = frame->dragGhost();
    if (ghost == nullptr || !ghost->isVisible() || ghost->title() != u"a.log") return false;
    inside = ghost->secondLine();
    const QPoint beyond = frame->frameGeometry().bottomRight() + QPoint(300, 300);
    hintGiven = frame->tabDragFeedback(beyond, false);
    outside = ghost->secondLine();
    shownAt = ghost->pos() - beyond;
    return true;
  });
  EXPECT_EQ(inside, u"");
  EXPECT_TRUE(hintGiven);
  EXPECT_EQ(outside, u"Release: in a new window");
  EXPECT_EQ(shownAt, QPoint(14, 18));
  ASSERT_NE(frame->dragGhost(), nullptr);
  EXPECT_FALSE(frame->dragGhost()->isVisible());
}

}  // namespace
}  // namespace qv::app

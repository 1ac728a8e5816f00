// A dated log that rotated while Varnek was not running: the restored tab, which followed its series
// before, moves on to the newest file and lists the file it was saved on among its generations.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/fileopening/IFileOpening.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/RotationHistory.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/session/SessionComponent.h"
#include "app/status/StatusComponent.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "series/patterns/NameDigits.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

std::unique_ptr<CMainFrame> startRestoringWindow(WindowStartRequest& start) {
  auto frame = std::make_unique<CMainFrame>(start);
  EXPECT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  // Injected before the restore runs: the day after the saved file's date.
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
  EXPECT_TRUE(
      test::waitForQtCondition([&] { return frame->components().session_->sessionRestoreAttempted(); }));
  return frame;
}

// The main window of a coordinator, the one that keeps the session, over a test data folder.
class FrameSeriesRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    std::filesystem::create_directories(folder.path("run"));
    ::chmod(folder.path("run").c_str(), 0700);
    coordinator = std::make_unique<InstanceCoordinator>(u"VarnekSeriesRestoreTest",
                                                        Result<std::u16string>(folder.wide("run")));
    start.coordinator = coordinator.get();
    test::useTestDataFolder(start, folder);
  }

  test::TempFolder folder;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
};

TEST_F(FrameSeriesRestoreTest, ARotationWhileVarnekWasNotRunningIsFollowedWhenTheTabIsRestored) {
  folder.write("logs-app-2026-12-14.log", "");  // a neighbour of another series: never listed
  std::filesystem::create_directories(folder.path("logs"));
  folder.write("logs/app-2026-12-14.log", "oldest\n");
  folder.write("logs/app-2026-12-15.log", "before\n");
  {
    auto frame = startRestoringWindow(start);
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(folder.wide("logs/app-2026-12-15.log"));
    frame->openFiles(open);
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const ViewState* view = frame->activeView();
      return view != nullptr && view->seriesManaged;
    }));
    frame->components().session_->saveWorkspace();
  }
  // While no window runs, the log moves on to the next day's file.
  folder.write("logs/app-2026-12-16.log", "after\n");

  auto frame = startRestoringWindow(start);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* shown = frame->activeDocument();
    return shown != nullptr && shown->path() == folder.wide("logs/app-2026-12-16.log") && shown->size() == 6;
  }));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const RotationResult* history = test::rotationHistoryOf(*frame, frame->activeView()->documentId);
    return history != nullptr && history->previousPaths.size() == 2;
  }));
  const RotationResult& history = *test::rotationHistoryOf(*frame, frame->activeView()->documentId);
  EXPECT_EQ(history.previousPaths, (std::vector<std::u16string>{folder.wide("logs/app-2026-12-15.log"),
                                                                folder.wide("logs/app-2026-12-14.log")}));
  EXPECT_EQ(history.placeLabels, (std::vector<std::u16string>{u"2026-12-15", u"2026-12-14"}));
  EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Switched to app-2026-12-16.log"))
      << toUtf8(frame->components().status_->statusText());
}

// A paused tab on a log that rotated while Varnek was not running: its saved place meant bytes of the old
// file, so the tab opens at the start of the new one and the window says the place was not kept.
TEST_F(FrameSeriesRestoreTest, APositionInAFileThatRotatedMeanwhileIsNotKeptAndTheWindowSaysSo) {
  const std::string log = folder.write("app.log", "one\ntwo\nthree\n");
  const std::string unchanged = folder.write("other.log", "first\nsecond\n");
  {
    auto frame = startRestoringWindow(start);
    for (const std::string& path : {unchanged, log}) {
      IpcCommand open;
      open.kind = IpcKind::OpenFiles;
      open.paths.push_back(utf8ToUtf16(path));
      frame->openFiles(open);
      IpcCommand at;
      at.offset = path == log ? 8 : 6;  // paused on the second or third line
      test::peerOf<IFileOpening>(*frame).goToLine(frame->activeView()->viewId, at);
    }
    frame->components().session_->saveWorkspace();
  }
  // Renamed aside and written again, longer than before: only its identity tells.
  std::filesystem::rename(log, folder.path("app.log.1"));
  folder.write("app.log", "new one\nnew two\nnew three\n");

  auto frame = startRestoringWindow(start);
  EXPECT_EQ(
      frame->components().status_->statusText(),
      u"Workspace restored: 2 tabs; 1 of the positions could not be kept: the file changed since (rotated "
      u"or rewritten)");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
  Workspace& workspace = *frame->workspace();
  const auto rotated = workspace.findOpenDocument(folder.wide("app.log"));
  const auto kept = workspace.findOpenDocument(utf8ToUtf16(unchanged));
  ASSERT_TRUE(rotated && kept);
  EXPECT_EQ(workspace.findView(workspace.viewsOfDocument(*rotated).front())->caret, 0u);
  EXPECT_EQ(workspace.findView(workspace.viewsOfDocument(*kept).front())->caret, 6u);
}

}  // namespace
}  // namespace qv::app

// A dated log that rotated while Varnek was not running: the restored tab, which followed its series
// before, moves on to the newest file and lists the file it was saved on among its generations.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "app/series/SeriesFrameState.h"
#include "core/text/DisplayText.h"
#include "core/text/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "series/patterns/NameDigits.h"
#include "support/FrameTestPaths.h"
#include "support/QtWaitFor.h"
#include "support/TempFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

std::unique_ptr<CMainFrame> startRestoringWindow(WindowStartRequest& start) {
  auto frame = std::make_unique<CMainFrame>(start);
  EXPECT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  // Injected before the restore runs: the day after the saved file's date.
  frame->seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
  EXPECT_TRUE(test::waitForQtCondition([&] { return frame->sessionRestoreAttempted(); }));
  return frame;
}

TEST(FrameSeriesRestoreTest, ARotationWhileVarnekWasNotRunningIsFollowedWhenTheTabIsRestored) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("data"));
  std::filesystem::create_directories(folder.path("run"));
  ::chmod(folder.path("run").c_str(), 0700);
  InstanceCoordinator coordinator(u"VarnekSeriesRestoreTest", Result<std::u16string>(folder.wide("run")));
  WindowStartRequest start;
  start.coordinator = &coordinator;
  test::useTestDataFolder(start, folder);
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
    frame->saveWorkspace();
  }
  // While no window runs, the log moves on to the next day's file.
  folder.write("logs/app-2026-12-16.log", "after\n");

  auto frame = startRestoringWindow(start);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* shown = frame->activeDocument();
    return shown != nullptr && shown->path() == folder.wide("logs/app-2026-12-16.log") && shown->size() == 6;
  }));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const RotationResult* history = frame->rotationHistoryOf(frame->activeView()->documentId);
    return history != nullptr && history->previousPaths.size() == 2;
  }));
  const RotationResult& history = *frame->rotationHistoryOf(frame->activeView()->documentId);
  EXPECT_EQ(history.previousPaths, (std::vector<std::u16string>{folder.wide("logs/app-2026-12-15.log"),
                                                                folder.wide("logs/app-2026-12-14.log")}));
  EXPECT_EQ(history.placeLabels, (std::vector<std::u16string>{u"2026-12-15", u"2026-12-14"}));
  EXPECT_TRUE(frame->statusText().starts_with(u"Switched to app-2026-12-16.log"))
      << toUtf8(frame->statusText());
}

}  // namespace
}  // namespace qv::app

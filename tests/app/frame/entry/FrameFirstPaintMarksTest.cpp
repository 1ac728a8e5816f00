// Start-up timing: with a diagnostics file open, the window marks the steps of its creation in order, and
// the log view marks the start of its first paint, the prepared lines and the first file painted, each once,
// in that order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/frame/CMainFrame.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using FrameFirstPaintMarksTest = test::OpenFrameFixture;

std::size_t countOf(const std::string& text, const std::string& mark) {
  std::size_t count = 0;
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) ++count;
  return count;
}

// The marks are taken once per process: this is the test binary's only paint with a diagnostics file open.
TEST_F(FrameFirstPaintMarksTest, TheFirstFilePaintedIsMarkedOnceAfterItsLinesArePrepared) {
  ASSERT_TRUE(openDiagnosticsFile(folder.wide("perf.log")));
  openLogInFrame("first.log", "one\ntwo\n");
  const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
  ASSERT_NE(pane, nullptr);
  CTailView* view = pane->tailView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->viewport()->grab();
    return view->shownRows().count >= 2;
  }));
  view->viewport()->grab();  // a later paint adds no mark
  closeDiagnosticsFile();

  const std::string text = folder.read("perf.log");
  const std::size_t begin = text.find("ms    paint: begin\n");
  const std::size_t prepared = text.find("ms    paint: visible lines prepared\n");
  const std::size_t painted = text.find("ms  first file painted\n");
  ASSERT_NE(begin, std::string::npos) << text;
  EXPECT_LT(begin, prepared) << text;
  EXPECT_LT(prepared, painted) << text;
  EXPECT_NE(painted, std::string::npos) << text;
  EXPECT_EQ(countOf(text, "visible lines prepared"), 1u) << text;
  EXPECT_EQ(countOf(text, "first file painted"), 1u) << text;
}

// The steps of making the window, each marked once, in the order they run.
TEST(FrameStartupMarks, TheWindowsCreationIsMarkedStepByStep) {
  test::TempFolder folder;
  app::WindowStartRequest start;
  test::useTestDataFolder(start, folder);
  start.restoreSession = false;
  ASSERT_TRUE(openDiagnosticsFile(folder.wide("startup.log")));
  {
    auto frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  }
  closeDiagnosticsFile();
  const std::string text = folder.read("startup.log");
  std::size_t after = 0;
  for (const char* mark :
       {"QPainter + QFont ready", "font + metrics", "first-frame services", "windows and panes created",
        "  top chrome (menu bar)", "  center + inspector", "  explorer panel", "    explorer: controls ready",
        "  theme", "  ui fonts", "  workspace view + panel state"}) {
    const std::size_t at = text.find(std::string("ms  ") + mark + "\n");
    ASSERT_NE(at, std::string::npos) << mark << "\n" << text;
    EXPECT_EQ(countOf(text, std::string("ms  ") + mark + "\n"), 1u) << mark;
    if (std::string_view(mark) != "windows and panes created") {
      EXPECT_GE(at, after) << mark << "\n" << text;
      after = at;
    }
  }
}

}  // namespace
}  // namespace qv::app

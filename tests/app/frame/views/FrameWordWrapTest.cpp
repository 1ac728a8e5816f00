// Word Wrap keeps the caret on screen: long lines take several rows once wrapped, and the view scrolls
// so that the caret's row stays among the rows shown.

#include <gtest/gtest.h>

#include <string>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameWordWrapTest : public test::OpenFrameFixture {
 protected:
  CTailView* activeTailView() {
    const LogPaneView* pane = frame->workspaceView()->logViewOf(frame->workspace()->activePaneId());
    return pane == nullptr ? nullptr : pane->tailView();
  }
  static bool caretOnScreen(CTailView& view) {
    view.viewport()->grab();
    return view.shownRows().caretFound && view.shownRows().caretRow < view.rowsPerPage();
  }
};

TEST_F(FrameWordWrapTest, TheCaretStaysOnScreenWhenLongLinesWrap) {
  const std::string line(600, 'w');
  std::string text;
  for (int i = 0; i < 200; ++i) text += line + "\n";
  openLogInFrame("wrap.log", text);
  CTailView* view = activeTailView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->viewport()->grab();
    return view->shownRows().count > 3;
  }));
  // The caret on the last row of the first page: once wrapped, its line lies pages further down.
  view->moveCaret(CaretMovement::DocumentStart, false);
  for (std::uint32_t i = 1; i < view->rowsPerPage(); ++i) view->moveCaret(CaretMovement::LineDown, false);
  ASSERT_TRUE(caretOnScreen(*view));
  ASSERT_GT(view->shownRows().caretRow, 2u);

  frame->dispatchCommand(cmd::kWordWrap);
  ASSERT_TRUE(frame->settings().viewer.wordWrap);
  EXPECT_TRUE(caretOnScreen(*view));
  frame->dispatchCommand(cmd::kWordWrap);
  EXPECT_TRUE(caretOnScreen(*view));
}

}  // namespace
}  // namespace qv::app

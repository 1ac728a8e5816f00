// Next Pane (F6) and Previous Pane (Shift+F6) move the keyboard focus around the window's shown panes:
// the log view, the bottom tool panel and the Inspector.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {
namespace {

// The equality test is needed because isAncestorOf does not count a widget as its own ancestor. A
// null widget gives false, so a panel that was never created fails the expectation instead of
// crashing it.
bool holdsFocus(const QWidget* widget) {
  const QWidget* focused = QApplication::focusWidget();
  return widget != nullptr && focused != nullptr && (focused == widget || widget->isAncestorOf(focused));
}

TEST(FramePaneFocusTest, F6WalksTheShownPanesAndShiftF6WalksBack) {
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.write("ring.log", "one\ntwo\n")));
  frame->openFiles(open);
  // The target is looked up again on each press, since the press before may have moved the focus;
  // with no focused widget the key goes to the frame. Pending events are run before returning, so
  // the caller checks the focus after they have been handled.
  const auto pressF6 = [&](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : frame.get();
    QTest::keyClick(target, Qt::Key_F6, modifiers);
    QApplication::processEvents();
  };

  // Only the log view is in the ring: the focus stays there.
  frame->workspaceView()->focusActiveView();
  pressF6();
  EXPECT_TRUE(holdsFocus(frame->workspaceView()));

  frame->dispatchCommand(cmd::kBottomPanel);
  frame->dispatchCommand(cmd::kInspector);
  // The panel pointer is tested for null before its visibility is asked, as the condition may run
  // before the panel exists.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().bottomPanel_->toolPanel() != nullptr &&
           frame->components().bottomPanel_->toolPanel()->isVisible();
  }));
  // Fixes the starting point whatever the two commands did to the focus: from here the ring runs
  // log view, tool panel, Inspector.
  frame->workspaceView()->focusActiveView();
  pressF6();
  EXPECT_TRUE(holdsFocus(frame->components().bottomPanel_->toolPanel()));
  pressF6();
  EXPECT_TRUE(holdsFocus(test::panelOf<CInspectorPanel>(*frame)));
  // The third press wraps from the last pane to the first, and Shift+F6 then wraps back over the
  // same seam.
  pressF6();
  EXPECT_TRUE(holdsFocus(frame->workspaceView()));
  pressF6(Qt::ShiftModifier);
  EXPECT_TRUE(holdsFocus(test::panelOf<CInspectorPanel>(*frame)));
}

}  // namespace
}  // namespace qv::app

/*
 * Checks the pixel geometry that a real window's workspace view gives its panes and splitter bars,
 * and how a mouse drag on a bar writes the ratio back to the workspace. The tests change the
 * workspace model first and then call layoutViews, which brings the pane groups and bars into line
 * with it.
 */
#include "app/workspaceview/CWorkspaceView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/frame/CMainFrame.h"
#include "support/files/TempFolder.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class CWorkspaceViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start.paths.dataFolder = folder.wide("data");
    start.restoreSession = false;
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 800, 600)));
    QCoreApplication::processEvents();
    view = frame->workspaceView();
  }

  // Splits the first pane side by side and lays the view out at `width` x 200.
  void splitAt(int width, double ratio) {
    Workspace& workspace = *frame->workspace();
    workspace.splitPane(workspace.layout().firstPaneId(), 0, ratio);
    // Detached from the window, the view keeps the size set next, whatever the window's own layout
    // does.
    view->setParent(nullptr);
    view->resize(width, 200);
    view->layoutViews();
  }

  // Declared before the frame so that it is destroyed after it: the window's data folder lies
  // inside.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  CWorkspaceView* view = nullptr;
};

TEST_F(CWorkspaceViewTest, AHalfSplitShares305PixelsAroundAFivePixelBar) {
  splitAt(305, 0.5);
  const std::vector<std::uint32_t> panes = frame->workspace()->layout().paneIds();
  ASSERT_EQ(panes.size(), 2u);
  // The bar takes 5 of the 305 pixels and the ratio divides the other 300: 150 each, the second
  // pane starting at 155.
  EXPECT_EQ(view->groupOf(panes[0])->geometry(), QRect(0, 0, 150, 200));
  EXPECT_EQ(view->groupOf(panes[1])->geometry(), QRect(155, 0, 150, 200));
  ASSERT_EQ(view->splitters().size(), 1u);
  EXPECT_EQ(view->splitters()[0].splitter, QRect(150, 0, 5, 200));
}

TEST_F(CWorkspaceViewTest, ATinyRatioCountsAsFivePercent) {
  splitAt(305, 0.001);
  const std::vector<std::uint32_t> panes = frame->workspace()->layout().paneIds();
  // 5% of the 300 shared pixels is 15; the ratio as given would leave less than one pixel.
  EXPECT_EQ(view->groupOf(panes[0])->width(), 15);
}

TEST_F(CWorkspaceViewTest, DraggingAgainstTheEdgeStopsAtTheLimits) {
  splitAt(305, 0.5);
  const std::uint32_t splitId = view->splitters()[0].splitId;
  // x = 152 lies on the bar, which covers 150 to 154.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(152, 100));
  QMouseEvent move(QEvent::MouseMove, QPointF(0, 100), QPointF(0, 100), Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(view, &move);
  EXPECT_DOUBLE_EQ(frame->workspace()->layout().split(splitId)->split().ratio, kMinSplitRatio);
  // Still the same drag: 400 is past the view's width of 305, so the ratio goes from one limit to
  // the other.
  QMouseEvent far(QEvent::MouseMove, QPointF(400, 100), QPointF(400, 100), Qt::NoButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(view, &far);
  EXPECT_DOUBLE_EQ(frame->workspace()->layout().split(splitId)->split().ratio, kMaxSplitRatio);
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(400, 100));
}

TEST_F(CWorkspaceViewTest, TheSplitterWidthFollowsTheDpi) {
  struct Case {
    std::uint32_t dpi;
    int width;
  };
  // Five pixels at 96 dpi scale to 7.5 at 144, rounded up to 8; at 48 they would be 2.5, but the
  // width stops at 4.
  const Case cases[] = {{96, 5}, {144, 8}, {192, 10}, {48, 4}};
  for (const Case& c : cases) {
    view->onDpiChanged(c.dpi);
    EXPECT_EQ(view->splitterWidth(), c.width) << c.dpi;
  }
}

TEST_F(CWorkspaceViewTest, PanesGoWithTheirLayout) {
  Workspace& workspace = *frame->workspace();
  const std::uint32_t added = workspace.splitPane(workspace.layout().firstPaneId(), 1, 0.5);
  view->layoutViews();
  ASSERT_NE(view->groupOf(added), nullptr);
  ASSERT_TRUE(workspace.removeEmptyPane(added));
  view->layoutViews();
  // The removed pane's id is still safe to ask for and gives null; with one pane left there is no
  // bar.
  EXPECT_EQ(view->groupOf(added), nullptr);
  EXPECT_TRUE(view->splitters().empty());
}

}  // namespace
}  // namespace qv::app

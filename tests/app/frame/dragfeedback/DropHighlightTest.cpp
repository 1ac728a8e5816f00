#include "app/dragfeedback/DropHighlight.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ShownFrame.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "support/files/TempFolder.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Where the frame lies over the fill the two blend: alpha 64 × 55 / 255 (13) plus 200, not 200.
TEST(DropHighlightTest, FillAndFrameBlendPremultiplied) {
  const QColor accent(0x3B, 0x8E, 0xEA);
  const QImage image = paintDropHighlight(QSize(40, 30), QRect(5, 5, 30, 20), accent, 96);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(5, 5)), 213);
  EXPECT_EQ(qAlpha(image.pixel(6, 15)), 213);
  EXPECT_EQ(qAlpha(image.pixel(7, 15)), 64);
  EXPECT_EQ(qAlpha(image.pixel(20, 15)), 64);
  EXPECT_EQ(qAlpha(image.pixel(34, 24)), 213);
  EXPECT_EQ(qAlpha(image.pixel(35, 25)), 0);
  EXPECT_EQ(qBlue(image.pixel(20, 15)), 0xEA * 64 / 255);
  // At 192 dpi the frame is 4 px.
  const QImage large = paintDropHighlight(QSize(40, 30), QRect(0, 0, 40, 30), accent, 192);
  EXPECT_EQ(qAlpha(large.pixel(3, 15)), 213);
  EXPECT_EQ(qAlpha(large.pixel(4, 15)), 64);
}

// Files dragged over the window light up the pane they would open in; moving inside it paints nothing
// again, near its edge the split zones show, and leaving hides the highlight.
TEST(DropHighlightTest, FrameHighlightsThePaneUnderDraggedFiles) {
  test::TempFolder folder;
  WindowStartRequest start;
  auto frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  CTabGroupView* pane = frame->workspaceView()->groupOf(frame->workspace()->activePaneId());
  ASSERT_NE(pane, nullptr);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.write("dragged.log", "x\n")))});
  const QPoint inside = pane->mapTo(frame.get(), pane->rect().center());

  QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(frame.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  DropHighlight* highlight = frame->findChild<DropHighlight*>();
  ASSERT_NE(highlight, nullptr);
  EXPECT_TRUE(highlight->isVisible());
  EXPECT_EQ(highlight->target(), QRect(pane->mapTo(frame.get(), QPoint(0, 0)), pane->size()));
  EXPECT_TRUE(highlight->testAttribute(Qt::WA_TransparentForMouseEvents));
  const int painted = highlight->paintCount();
  QDragMoveEvent move(inside + QPoint(3, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(frame.get(), &move);
  EXPECT_EQ(highlight->paintCount(), painted);
  // Near the pane's left edge the drop makes a new split: the label says so and the hint shows the zones.
  QDragMoveEvent nearLeft(pane->mapTo(frame.get(), QPoint(8, pane->height() / 2)), Qt::CopyAction, &data,
                          Qt::LeftButton, {});
  QCoreApplication::sendEvent(frame.get(), &nearLeft);
  EXPECT_EQ(frame->components().status_->statusText(), u"Open dragged.log in a new split on the left");
  ASSERT_TRUE(highlight->splitHint());
  EXPECT_TRUE(highlight->splitHint()->narrowHorizontally);
  EXPECT_TRUE(highlight->isVisible());

  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(frame.get(), &leave);
  EXPECT_FALSE(highlight->isVisible());
  ui::currentTheme().apply(false, 96);
}

// Behind the target, the pane's split zones: its frame and its middle's frame at alpha 110, lines from
// corner to corner at 70; the target's fill blends over them.
TEST(DropHighlightTest, TheSplitHintIsPaintedBehindTheTarget) {
  const QColor accent(0x3B, 0x8E, 0xEA);
  const SplitHint hint{QRect(0, 0, 80, 40), true, false};
  const QImage image = paintDropHighlight(QSize(80, 40), QRect(55, 10, 10, 10), accent, 96, hint);
  EXPECT_EQ(qAlpha(image.pixel(0, 20)), 110);   // the pane's frame
  EXPECT_EQ(qAlpha(image.pixel(20, 20)), 110);  // the middle's frame, a quarter in from the left
  EXPECT_EQ(qAlpha(image.pixel(10, 20)), 0);    // between the two
  // Where the corner line runs along the pane's frame the two blend: 110 × 185 / 255 (79) plus 70.
  EXPECT_EQ(qAlpha(image.pixel(10, 0)), 149);
  EXPECT_EQ(qAlpha(image.pixel(40, 20)), 0);    // inside the middle
  EXPECT_EQ(qAlpha(image.pixel(59, 20)), 110);  // the middle's right frame, below the target
  // 110 × 191 / 255 (82) plus 64 where the target's fill lies over the middle's frame.
  EXPECT_EQ(qAlpha(image.pixel(59, 15)), 146);
  const QImage narrow =
      paintDropHighlight(QSize(80, 40), QRect(), accent, 96, SplitHint{QRect(0, 0, 80, 40), true, true});
  EXPECT_EQ(qAlpha(narrow.pixel(10, 5)), 70);  // the corner line from (0, 0) to (20, 10)
  EXPECT_EQ(qAlpha(narrow.pixel(30, 10)), 110);
}

}  // namespace
}  // namespace qv::app

/*
 * Checks the drop highlight at two levels: the pixels paintDropHighlight gives for a size, target,
 * colour and dpi, and the widget a real frame shows while files are dragged over it. The second
 * test drives the frame through Qt drag events alone, in the order enter, move, leave, and reads
 * the outcome from the DropHighlight the frame hands out.
 */
#include "app/dragfeedback/DropHighlight.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

#include "app/frame/CMainFrame.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"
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
  // At 96 dpi the frame is 2 px wide: with the target starting at x = 5, columns 5 and 6 carry it
  // and column 7 is the first with the fill alone.
  EXPECT_EQ(qAlpha(image.pixel(7, 15)), 64);
  EXPECT_EQ(qAlpha(image.pixel(20, 15)), 64);
  // QRect(5, 5, 30, 20) ends at x = 34 and y = 24, so this is its last pixel and (35, 25) is
  // already outside.
  EXPECT_EQ(qAlpha(image.pixel(34, 24)), 213);
  EXPECT_EQ(qAlpha(image.pixel(35, 25)), 0);
  // The stored colour is already multiplied by its alpha: blue is 234 * 64 / 255 = 58, not 234.
  EXPECT_EQ(qBlue(image.pixel(20, 15)), 0xEA * 64 / 255);
  // At 192 dpi the frame is 4 px.
  const QImage large = paintDropHighlight(QSize(40, 30), QRect(0, 0, 40, 30), accent, 192);
  EXPECT_EQ(qAlpha(large.pixel(3, 15)), 213);
  EXPECT_EQ(qAlpha(large.pixel(4, 15)), 64);
}

// Files dragged over the window light up the pane they would open in; moving inside it paints nothing
// again, and leaving hides the highlight.
TEST(DropHighlightTest, FrameHighlightsThePaneUnderDraggedFiles) {
  test::TempFolder folder;
  WindowStartRequest start;
  auto frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  CTabGroupView* pane = frame->workspaceView()->groupOf(frame->workspace()->activePaneId());
  ASSERT_NE(pane, nullptr);
  // The drag events keep only a pointer to this data, so it has to outlive them.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.write("dragged.log", "x\n")))});
  const QPoint inside = pane->mapTo(frame.get(), pane->rect().center());

  QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(frame.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  DropHighlight* highlight = frame->dropHighlight();
  ASSERT_NE(highlight, nullptr);
  EXPECT_TRUE(highlight->isVisible());
  EXPECT_EQ(highlight->target(), QRect(pane->mapTo(frame.get(), QPoint(0, 0)), pane->size()));
  EXPECT_TRUE(highlight->testAttribute(Qt::WA_TransparentForMouseEvents));
  const int painted = highlight->paintCount();
  QDragMoveEvent move(inside + QPoint(3, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(frame.get(), &move);
  EXPECT_EQ(highlight->paintCount(), painted);

  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(frame.get(), &leave);
  EXPECT_FALSE(highlight->isVisible());
  ui::currentTheme().apply(false, 96);
}

}  // namespace
}  // namespace qv::app

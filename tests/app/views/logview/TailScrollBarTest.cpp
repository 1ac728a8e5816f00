#include "app/views/logview/TailScrollBar.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "app/views/logview/ScrollBarValues.h"

namespace qv::app {
namespace {

// Counts the paints a widget gets.
class BarPaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class TailScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.resize(16, 400);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    bar.installEventFilter(&counter);
    apply(verticalScrollValues(true, true, 0.0, 0.25));
    settle();
  }
  void apply(const ScrollBarValues& values) { bar.showValues(values); }
  // The paints the pending updates cause.
  int settle() {
    const int before = counter.paints;
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return counter.paints - before;
  }
  QImage image() { return bar.grab().toImage(); }

  TailScrollBar bar{Qt::Vertical};
  BarPaintCounter counter;
};

TEST_F(TailScrollBarTest, ALiveViewsGrowthRepaintsOnlyWhenTheThumbMoves) {
  const QImage start = image();
  // A file that grew a little: range, page and value all change, no pixel of the thumb does.
  const ScrollBarValues grown = verticalScrollValues(true, true, 0.0, 0.2499);
  apply(grown);
  EXPECT_EQ(settle(), 0);
  EXPECT_EQ(bar.pageStep(), grown.page);  // the bar holds the values all the same
  EXPECT_EQ(bar.value(), grown.position);
  EXPECT_EQ(bar.maximum(), grown.maximum - grown.page + 1);
  EXPECT_EQ(image(), start);

  // Grown enough to shorten the thumb: painted.
  apply(verticalScrollValues(true, true, 0.0, 0.1));
  EXPECT_GE(settle(), 1);
  EXPECT_NE(image(), start);
}

// A long file's thumb has its shortest length and stands at the end of the groove while the view follows;
// as the file grows it must stay on the same pixels, or it jitters by one at every frame.
TEST_F(TailScrollBarTest, AFollowingViewsShortestThumbStaysAtTheEnd) {
  bar.resize(14, 951);
  apply(verticalScrollValues(true, true, 0.0, 0.01));
  settle();
  const TailScrollBar::Look end = bar.currentLook();
  int moved = 0;
  for (int lines = 10'000; lines < 40'000; lines += 97) {
    apply(verticalScrollValues(true, true, 0.0, 62.0 / lines));
    if (bar.currentLook() != end) ++moved;
  }
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(settle(), 0);
}

TEST_F(TailScrollBarTest, MovingTheThumbAndDisablingTheBarRepaint) {
  apply(verticalScrollValues(true, false, 0.5, 0.25));  // paused in the middle
  EXPECT_GE(settle(), 1);
  const QImage middle = image();
  apply(verticalScrollValues(true, false, 0.5, 0.25));  // the same values again
  EXPECT_EQ(settle(), 0);

  apply(verticalScrollValues(false, false, 0.0, 1.0));  // no document: range 0 to 0, disabled
  EXPECT_GE(settle(), 1);
  EXPECT_FALSE(bar.isEnabled());
  EXPECT_NE(image(), middle);
}

// In the view the bars sit in a scroll area, which lays its bars out again whenever a range changes.
TEST(TailScrollBarInAreaTest, AGrowthThatMovesNoThumbRepaintsNeitherBar) {
  QAbstractScrollArea area;
  auto* vertical = new TailScrollBar(Qt::Vertical);
  auto* horizontal = new TailScrollBar(Qt::Horizontal);
  area.setVerticalScrollBar(vertical);
  area.setHorizontalScrollBar(horizontal);
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area.resize(300, 400);
  area.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  vertical->showValues(verticalScrollValues(true, true, 0.0, 0.25));
  horizontal->showValues(horizontalScrollValues(true, false, 200, 30, 0));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  const QImage before = area.grab().toImage();
  BarPaintCounter verticalPaints;
  BarPaintCounter horizontalPaints;
  vertical->installEventFilter(&verticalPaints);
  horizontal->installEventFilter(&horizontalPaints);

  const ScrollBarValues grown = verticalScrollValues(true, true, 0.0, 0.2499);
  vertical->showValues(grown);
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  EXPECT_EQ(verticalPaints.paints, 0);
  EXPECT_EQ(horizontalPaints.paints, 0);
  EXPECT_EQ(vertical->pageStep(), grown.page);
  EXPECT_EQ(area.grab().toImage(), before);
}

}  // namespace
}  // namespace qv::app

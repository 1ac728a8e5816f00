/*
 * Drives a real layout widget with three plain child widgets and checks where it puts them. The
 * fixture builds the layout at a given window width and sets both panel states, and the tests then
 * read back rectangles and stored widths. Splitter drags go in as hand-made mouse events, so the
 * whole path from press to stored width is covered. The shared theme decides the scale, which is
 * why it has to be set before a layout is made.
 */
#include "app/shell/CShellLayout.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// A move carries no button of its own but reports the left one as held, and a release reports none
// held any more, as Qt does for a real drag. sendEvent delivers at once, so the layout has handled
// the event on return.
void sendShellMouse(CShellLayout& layout, QEvent::Type type, QPoint point) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(point), QPointF(layout.mapToGlobal(point)), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&layout, &event);
}

class ShellLayoutTest : public ::testing::Test {
 protected:
  // The theme is shared by the whole process and one test switches it to 150 dpi, so it is put
  // back both before and after each test.
  void SetUp() override { ui::currentTheme().apply(false, 96); }
  void TearDown() override { ui::currentTheme().apply(false, 96); }

  void makeLayout(int width, ShellPanelState left, ShellPanelState right, bool withLeft = true) {
    // A second call in one test replaces the first layout. The three widget pointers are plain
    // references that the fixture does not delete.
    layout = std::make_unique<CShellLayout>();
    layout->resize(width, 400);
    leftPanel = withLeft ? new QWidget : nullptr;
    centre = new QWidget;
    rightPanel = new QWidget;
    layout->setChildren(leftPanel, centre, rightPanel);
    // The state values are shown, collapsed and the width at 96 dpi, in that order.
    layout->setPanelState(CShellLayout::kLeftSide, left);
    layout->setPanelState(CShellLayout::kRightSide, right);
  }

  // Drags the splitter from its middle by `dx` and releases it.
  void dragSplitter(int index, int dx) {
    // Taken before the press, because the splitter moves along with the drag. Move and release use
    // the same point, so the release adds no further movement.
    const QPoint from = layout->splitterRect(index).center();
    sendShellMouse(*layout, QEvent::MouseButtonPress, from);
    sendShellMouse(*layout, QEvent::MouseMove, from + QPoint(dx, 0));
    sendShellMouse(*layout, QEvent::MouseButtonRelease, from + QPoint(dx, 0));
  }

  std::unique_ptr<CShellLayout> layout;
  QWidget* leftPanel = nullptr;
  QWidget* centre = nullptr;
  QWidget* rightPanel = nullptr;
};

TEST_F(ShellLayoutTest, ANarrowWindowShrinksTheLeftPanelFirstThenTheRight) {
  makeLayout(700, {true, false, 300}, {true, false, 300});
  // Overflow 280 + 300 + 300 + 10 - 700 = 190: the left gives 130, the right 60.
  EXPECT_EQ(leftPanel->geometry(), QRect(0, 0, 170, 400));
  EXPECT_EQ(layout->splitterRect(0), QRect(170, 0, 5, 400));
  // The right panel is 300 - 60 = 240 wide and ends at the window's edge, 460 + 240 = 700.
  EXPECT_EQ(rightPanel->geometry(), QRect(460, 0, 240, 400));
  EXPECT_EQ(layout->splitterRect(1), QRect(455, 0, 5, 400));
  EXPECT_EQ(centre->geometry(), QRect(175, 0, 280, 400));
  // The stored widths stay as they were.
  EXPECT_EQ(layout->panelState(0).width, 300);
}

TEST_F(ShellLayoutTest, StoredWidthsAreKeptWithinTheirLimits) {
  // At 3000 px there is room for both panels, so the 170 and 1400 come from the limits and not
  // from a narrow window.
  makeLayout(3000, {true, false, 100}, {true, false, 5000});
  EXPECT_EQ(layout->panelState(0).width, 170);
  EXPECT_EQ(layout->panelState(1).width, 1400);
}

TEST_F(ShellLayoutTest, HiddenCollapsedAndMissingPanelsGetNoSplitter) {
  makeLayout(1000, {true, true, 300}, {false, false, 300});
  // A collapsed panel takes 28 px whatever its stored width, which leaves the centre 1000 - 28 =
  // 972.
  EXPECT_EQ(leftPanel->geometry(), QRect(0, 0, 28, 400));
  EXPECT_FALSE(layout->splitterActive(0));
  EXPECT_TRUE(rightPanel->isHidden());
  EXPECT_FALSE(layout->splitterActive(1));
  EXPECT_EQ(centre->geometry(), QRect(28, 0, 972, 400));

  // A side without a window is never placed and leaves no gap, whatever its state.
  makeLayout(1000, {true, false, 300}, {true, false, 250}, false);
  EXPECT_FALSE(layout->splitterActive(0));
  EXPECT_EQ(centre->geometry().left(), 0);
  EXPECT_EQ(rightPanel->geometry(), QRect(750, 0, 250, 400));
}

TEST_F(ShellLayoutTest, DraggingStopsAtTheLimitsAndCountsACollapsedNeighbour) {
  std::vector<std::string> calls;
  makeLayout(1000, {true, true, 300}, {true, false, 300});
  // The callback refers to a local that is gone before the layout is, so no drag may follow the
  // test body.
  layout->onDragEnd = [&] { calls.push_back("end"); };
  // The most the right side may take: 1000 - (280 + 28 + 5) = 687.
  dragSplitter(1, -800);
  EXPECT_EQ(layout->panelState(1).width, 687);
  EXPECT_EQ(rightPanel->width(), 687);
  dragSplitter(1, 900);
  // From 687 a drag of 900 to the right asks for -213, and the lower limit of 170 holds.
  EXPECT_EQ(layout->panelState(1).width, 170);
  EXPECT_EQ(calls, (std::vector<std::string>{"end", "end"}));
  EXPECT_EQ(layout->draggedSplitter(), -1);
}

TEST_F(ShellLayoutTest, DoubleClickingASplitterReportsWhichOne) {
  makeLayout(1200, {true, false, 300}, {true, false, 300});
  std::vector<bool> clicks;
  layout->onSplitterDoubleClick = [&](bool left) { clicks.push_back(left); };
  QTest::mouseDClick(layout.get(), Qt::LeftButton, {}, layout->splitterRect(0).center());
  QTest::mouseDClick(layout.get(), Qt::LeftButton, {}, layout->splitterRect(1).center());
  // This point lies in the centre, between the splitters at 300 and 895, and must not be reported.
  QTest::mouseDClick(layout.get(), Qt::LeftButton, {}, QPoint(600, 200));
  EXPECT_EQ(clicks, (std::vector<bool>{true, false}));
}

TEST_F(ShellLayoutTest, AtHighDpiADraggedWidthIsStoredAtNinetySixDpi) {
  ui::currentTheme().apply(false, 150);
  makeLayout(2000, {false, false, 300}, {true, false, 300});
  // 300 at 150 dpi is 469 px; drag the splitter so that the panel is 450 px wide.
  dragSplitter(1, rightPanel->width() - 450);
  EXPECT_EQ(rightPanel->width(), 450);
  // 450 × 96 / 150 = 288.
  EXPECT_EQ(layout->panelState(1).width, 288);
}

TEST_F(ShellLayoutTest, TheSplittersArePaintedWithALineTowardsTheirPanel) {
  makeLayout(1200, {true, false, 300}, {true, false, 300});
  const ui::Theme& theme = ui::currentTheme();
  // With the children hidden, the picture shows what the layout itself paints.
  for (QWidget* w : {leftPanel, centre, rightPanel}) w->hide();
  const QImage image = layout->grab().toImage();
  const QRect left = layout->splitterRect(0);
  const QRect right = layout->splitterRect(1);
  EXPECT_EQ(image.pixelColor(left.left(), 100), theme.border);
  EXPECT_EQ(image.pixelColor(left.left() + 2, 100), theme.window);
  // QRect::right() is the last pixel inside, here the one that touches the right panel.
  EXPECT_EQ(image.pixelColor(right.right(), 100), theme.border);
  EXPECT_EQ(image.pixelColor(right.left(), 100), theme.window);
}

}  // namespace
}  // namespace qv::app

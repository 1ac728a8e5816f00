/*
 * Checks how the document tab strip is painted, by grabbing it as an image and comparing single
 * pixels with the colours of the current theme. A test sets up its tabs, steers hovering and
 * dragging by calling the strip's mouse handlers, and then grabs. An image shows the strip at the
 * moment of the grab, so a later change needs a new one. Sample points are mostly worked out from
 * tabRects, which ties them to the layout and not to fixed tab widths.
 */
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/tabstrip/CDocTabStrip.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

class DocTabStripPaintTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::currentTheme().apply(false, 96); }
  void TearDown() override { ui::currentTheme().apply(false, 96); }

  // Builds a strip without a parent, so the returned pointer is its sole owner. It is 900 px wide,
  // which leaves bare strip to the right of a few tabs.
  std::unique_ptr<CDocTabStrip> makeStrip(std::vector<DocTabItem> tabs, std::size_t active = 0,
                                          bool compact = false) {
    auto strip = std::make_unique<CDocTabStrip>(nullptr, compact);
    strip->resize(900, 32);
    strip->setTabs(std::move(tabs), active);
    return strip;
  }

  static QImage grab(CDocTabStrip& strip) { return strip.grab().toImage(); }
  static const ui::Theme& theme() { return ui::currentTheme(); }
};

// Ids run from 1 to count while positions start at 0, so the tab at index 1 has the id 2.
std::vector<DocTabItem> plainTabs(int count) {
  std::vector<DocTabItem> tabs;
  for (int i = 0; i < count; ++i) tabs.push_back(DocTabItem{static_cast<std::uint32_t>(i + 1), u"log"});
  return tabs;
}

// Whether some pixel of the square around (x, y) has the colour.
bool hasColorNear(const QImage& image, int x, int y, const QColor& color, int radius = 1) {
  // The default radius of 1 looks at 3 by 3 pixels, for marks whose exact centre may be a pixel
  // off. The square has to lie inside the image.
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (image.pixelColor(x + dx, y + dy) == color) return true;
  return false;
}

TEST_F(DocTabStripPaintTest, ActiveTabCoversTheBottomLineAndHoveredTabDoesNot) {
  auto strip = makeStrip(plainTabs(3), 0);
  strip->setActivePane(true);
  strip->OnMouseMove(strip->tabRects()[1].center());
  const QImage image = grab(*strip);
  const int x0 = strip->tabRects()[0].x() + 40;
  const int x1 = strip->tabRects()[1].x() + 40;
  // The active tab covers the border on the bottom row, 31, and has an accent line on rows 0 and
  // 1. The hovered tab is filled as well but leaves the border visible.
  EXPECT_EQ(image.pixelColor(x0, 31), theme().tabActive);
  EXPECT_EQ(image.pixelColor(x0, 0), theme().accent);
  EXPECT_EQ(image.pixelColor(x0, 1), theme().accent);
  EXPECT_EQ(image.pixelColor(x1, 31), theme().border);
  EXPECT_EQ(image.pixelColor(x1 + 20, 28), theme().tabHover);
  EXPECT_EQ(image.pixelColor(850, 31), theme().border);
  EXPECT_EQ(image.pixelColor(850, 10), theme().tabStrip);

  // The accent line belongs to the active pane only; the tab itself stays active.
  strip->setActivePane(false);
  EXPECT_EQ(grab(*strip).pixelColor(x0, 0), theme().tabActive);
}

TEST_F(DocTabStripPaintTest, LiveMonitoredAndUnreadMarks) {
  std::vector<DocTabItem> tabs = plainTabs(3);
  tabs[0].live = true;
  tabs[1].monitored = true;
  tabs[2].unreadAlerts = true;
  auto strip = makeStrip(tabs, 0);
  const QImage image = grab(*strip);
  // The dot's centre is 14 px from the tab's left edge, on the middle row.
  const auto dotOf = [&](int i) { return strip->tabRects()[i].x() + 14; };
  EXPECT_EQ(image.pixelColor(dotOf(0), 16), theme().success);
  EXPECT_EQ(image.pixelColor(dotOf(1), 16), theme().warning);
  // The ring sits 6 px around the dot; without `monitored` there is none.
  bool ring = false;
  // Looks at three columns, since smoothing can spread the thin ring. It counts as found where
  // blue exceeds red by more than 60 and the colour is not the strip's own.
  for (int x = dotOf(1) + 5; x <= dotOf(1) + 7; ++x) {
    const QColor c = image.pixelColor(x, 16);
    ring = ring || (c.blue() > c.red() + 60 && c != theme().tabStrip);
  }
  EXPECT_TRUE(ring);
  // The same 6 px away from the first tab's dot there is just the tab's background.
  EXPECT_EQ(image.pixelColor(dotOf(0) + 6, 16), theme().tabActive);
  const QRect r2 = strip->tabRects()[2];
  // Works out to 31 px left of the tab's right edge. The second tab is sampled at the same
  // distance below, to show that the mark is missing there.
  const int unreadX = r2.x() + r2.width() - 26 - 10 + 5;
  EXPECT_EQ(image.pixelColor(unreadX, 16), theme().error);
  const QRect r1 = strip->tabRects()[1];
  EXPECT_NE(image.pixelColor(r1.x() + r1.width() - 26 - 10 + 5, 16), theme().error);
}

TEST_F(DocTabStripPaintTest, HistoryMarkedShowsAnErrorDot) {
  std::vector<DocTabItem> tabs = plainTabs(2);
  tabs[1].historyState = 2;
  auto strip = makeStrip(tabs, 0);
  const QRect button = strip->historyButtonRect(1);
  // An empty rectangle would make the sample point below meaningless, so the test stops here.
  ASSERT_FALSE(button.isEmpty());
  const QImage image = grab(*strip);
  // The dot sits in the button's upper right corner, 3 px in from both edges.
  EXPECT_TRUE(hasColorNear(image, button.x() + button.width() - 3, button.y() + 3, theme().error));
}

TEST_F(DocTabStripPaintTest, CompactTabsHaveNoDotsAndDarkThemeRepaints) {
  std::vector<DocTabItem> tabs = plainTabs(2);
  tabs[1].live = true;
  auto strip = makeStrip(tabs, 0, true);
  const QImage image = grab(*strip);
  EXPECT_NE(image.pixelColor(strip->tabRects()[1].x() + 14, 13), theme().success);
  // The strip is not told about the new theme; the next grab must pick up its colours by itself.
  ui::currentTheme().apply(true, 96);
  EXPECT_EQ(grab(*strip).pixelColor(strip->tabRects()[0].x() + 5, 5), ui::buildThemeColors(true).tabActive);
}

TEST_F(DocTabStripPaintTest, SeparatorsSkipTheActiveAndHoveredTabs) {
  auto strip = makeStrip(plainTabs(4), 1);
  const QImage image = grab(*strip);
  // A separator is the last column of a tab, so each one lies between a tab and the next and is
  // left out if either of them is active.
  const auto separatorAfter = [&](int i) {
    const QRect r = strip->tabRects()[i];
    return image.pixelColor(r.x() + r.width() - 1, 16) == theme().border;
  };
  EXPECT_FALSE(separatorAfter(0));  // next is active
  EXPECT_FALSE(separatorAfter(1));  // active
  EXPECT_TRUE(separatorAfter(2));
  EXPECT_FALSE(separatorAfter(3));  // last
}

TEST_F(DocTabStripPaintTest, DropMarkers) {
  auto strip = makeStrip(plainTabs(3), 0);
  // The first x to the right of the last tab, where the marker for a drop at the end is drawn.
  const int lastRight = strip->tabRects()[2].x() + strip->tabRects()[2].width();
  strip->setDropMarker(9, true);  // lowered to the count: the right edge of the last tab
  EXPECT_EQ(grab(*strip).pixelColor(lastRight, 16), theme().accent);
  // A running drag's marker wins over the external one, and no tab is drawn hovered meanwhile.
  const QPoint down = strip->tabRects()[2].center();
  strip->OnLButtonDown(down);
  // Moving from the third tab to x = 2 is far enough to start a drag, whose marker belongs before
  // the first tab, at x = 0.
  strip->OnMouseMove(QPoint(2, 16));
  const QImage dragging = grab(*strip);
  EXPECT_EQ(dragging.pixelColor(0, 16), theme().accent);
  EXPECT_NE(dragging.pixelColor(lastRight, 16), theme().accent);
  strip->OnLButtonUp(QPoint(2, 16));
  // The external marker is switched off separately from the end of the drag; with both gone the
  // right edge is plain again.
  strip->setDropMarker(0, false);
  EXPECT_NE(grab(*strip).pixelColor(lastRight, 16), theme().accent);
}

TEST_F(DocTabStripPaintTest, OverflowButtonsMutedWhereTheyCannotScroll) {
  auto strip = makeStrip(plainTabs(12), 0);
  // Twelve tabs do not fit into 400 px. The first tab is active and the strip is at its left end,
  // so it can scroll to the right only.
  strip->resize(400, 32);
  ASSERT_TRUE(strip->overflow());
  strip->OnMouseMove(strip->scrollLeftRect().center());
  const QImage image = grab(*strip);
  const QRect left = strip->scrollLeftRect();
  EXPECT_EQ(image.pixelColor(left.x() + 1, 3), theme().tabStrip) << "a disabled button does not highlight";
  strip->OnMouseMove(strip->scrollRightRect().center());
  const QRect right = strip->scrollRightRect();
  // The right button can scroll, so the same kind of hover does highlight it. A new grab is needed
  // because the mouse has moved since the first.
  EXPECT_EQ(grab(*strip).pixelColor(right.x() + 1, 3), theme().hover);
}

}  // namespace
}  // namespace qv::app

/*
 * Checks the header of a side panel, open and collapsed, for either side of the window. The header
 * is laid out at a fixed size, so button positions can be compared as exact rectangles. Clicks on
 * it arrive as command ids in the sink that stands for the panel, in the order they were made. The
 * collapsed look is read back from the pixels of a grabbed image.
 */
#include "ui/panelheader/CPanelHeader.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "ui/CommandSink.h"
#include "ui/base/CommandEvent.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

class PanelHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override { currentTheme().apply(false, 96); }

  CPanelHeader& make(bool leftSide) {
    header = new CPanelHeader(&panel, u"Inspector", leftSide, u"Collapse Inspector", u"Hide Inspector");
    header->setGeometry(0, 0, 240, 30);
    panel.resize(240, 400);
    panel.show();
    return *header;
  }

  test::CommandSink panel;
  CPanelHeader* header = nullptr;
};

// The chevron always points the way the panel will move.
TEST_F(PanelHeaderTest, TheChevronPointsWhereThePanelMoves) {
  struct Case {
    bool leftSide;
    bool collapsed;
    char16_t glyph;
  };
  // The four cases are the full set: a left panel collapses to the left and opens to the right,
  // and a right panel mirrors this.
  for (const Case c :
       {Case{true, false, CPanelHeader::kChevronLeft}, Case{true, true, CPanelHeader::kChevronRight},
        Case{false, false, CPanelHeader::kChevronRight}, Case{false, true, CPanelHeader::kChevronLeft}}) {
    // Declared before the header, so it is destroyed after it.
    test::CommandSink owner;
    CPanelHeader shown(&owner, u"Panel", c.leftSide, u"Collapse", u"Close");
    shown.setCollapsed(c.collapsed);
    EXPECT_EQ(shown.collapseButton()->glyph(), c.glyph) << c.leftSide << c.collapsed;
  }
}

TEST_F(PanelHeaderTest, ButtonsAndADoubleClickReachThePanel) {
  CPanelHeader& shown = make(false);
  // The buttons are 26 px wide with a 2 px margin: in 240 px the close button starts at 212 and
  // the collapse button at 186.
  EXPECT_EQ(shown.closeButton()->geometry(), QRect(240 - 2 - 26, 2, 26, 26));
  EXPECT_EQ(shown.collapseButton()->geometry(), QRect(240 - 2 - 52, 2, 26, 26));
  QTest::mouseClick(shown.closeButton(), Qt::LeftButton, {}, QPoint(13, 13));
  QTest::mouseClick(shown.collapseButton(), Qt::LeftButton, {}, QPoint(13, 13));
  QTest::mouseDClick(&shown, Qt::LeftButton, {}, QPoint(40, 15));
  // 901 comes from the close button, 900 from the collapse button, and a double click on the bare
  // header counts as a collapse too.
  EXPECT_EQ(panel.commands, (std::vector<int>{901, 900, 900}));
}

TEST_F(PanelHeaderTest, CollapsedTheCloseButtonGoesAndTheTitleTurns) {
  CPanelHeader& shown = make(true);
  shown.setGeometry(0, 0, 28, 300);
  shown.setCollapsed(true);
  EXPECT_FALSE(shown.closeButton()->isVisible());
  // The 26 px button is centred in the 28 px strip, which leaves 1 px on each side.
  EXPECT_EQ(shown.collapseButton()->geometry(), QRect(1, 2, 26, 26));
  // The turned title is drawn below the button in the muted colour, and a border runs along the right.
  const QImage image = shown.grab().toImage();
  const Theme& theme = currentTheme();
  bool titleBelowButton = false;
  // The button ends at y = 28, so ink found from row 40 on cannot be its own.
  for (int y = 40; y < 200 && !titleBelowButton; ++y)
    for (int x = 2; x < 26; ++x)
      if (image.pixelColor(x, y) != theme.panel) titleBelowButton = true;
  EXPECT_TRUE(titleBelowButton);
  EXPECT_EQ(image.pixelColor(27, 250), theme.border);
  EXPECT_EQ(image.pixelColor(0, 250), theme.panel);

  shown.setCollapsed(false);
  EXPECT_FALSE(shown.closeButton()->isHidden());
}

}  // namespace
}  // namespace qv::ui

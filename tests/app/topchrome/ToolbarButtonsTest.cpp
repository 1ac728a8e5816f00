#include "app/topchrome/ToolbarButtons.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace qv::app {
namespace {

constexpr int kLabelled = 80;

ToolbarLayout layOut(ToolbarButtons& buttons, int width) {
  ToolbarLayoutInput input;
  input.clientWidth = width;
  input.top = 4;
  input.labelledWidth = kLabelled;
  return layOutToolbar(buttons, input);
}

std::vector<int> visibleCommands(const ToolbarButtons& buttons) {
  std::vector<int> commands;
  for (const ToolbarButton& b : buttons)
    if (b.visible) commands.push_back(b.command);
  return commands;
}

TEST(ToolbarButtonsTest, SearchAreaWidth) {
  struct Case {
    int inner;
    int expected;
  };
  const Case cases[] = {{493, 0}, {494, 374}, {935, 374}, {1000, 400}, {1535, 614}, {3000, 614}};
  for (const Case& c : cases) EXPECT_EQ(searchBoxWidth(c.inner, 96), c.expected) << c.inner;
}

// Below 506 px there is no search box and the eight buttons use the whole row, with a separator at each
// change of group.
TEST(ToolbarButtonsTest, NarrowRowWithoutSearchBoxShowsEveryButton) {
  ToolbarButtons buttons = initButtons();
  const ToolbarLayout layout = layOut(buttons, 505);
  EXPECT_EQ(layout.searchWidth, 0);
  EXPECT_FALSE(layout.overflowShown);
  EXPECT_EQ(visibleCommands(buttons).size(), 8u);
  EXPECT_EQ(buttons[0].rect, QRect(6, 4, 30, 28));
  EXPECT_EQ(buttons[1].rect, QRect(38, 4, 30, 28));
  // Open Folder ends at 68: the separator sits 6 px on and the next group starts 13 px after 70.
  EXPECT_EQ(buttons[2].rect.left(), 70 + 13);
  EXPECT_EQ(layout.separators.size(), 3u);
  EXPECT_EQ(layout.separators[0], 68 + 6);
  EXPECT_EQ(buttons[5].rect.width(), kLabelled);
}

// Shrinking hides Split Right, Add Alert, Bottom Panel, Inspector, Explorer, Live, Open Folder in turn
// (the overflow button's own room may take two at one step); the shown ones keep their order and the
// overflow button follows them.
TEST(ToolbarButtonsTest, ShrinkingHidesByPriority) {
  const std::vector<int> expectedHidingOrder = {40120, 40130, 40324, 40051, 40050, 40061, 40002};
  std::vector<int> hidingOrder;
  for (int width = 505; width >= 87; --width) {
    ToolbarButtons buttons = initButtons();
    const ToolbarLayout layout = layOut(buttons, width);
    // Newly hidden buttons, lowest priority (largest number) first.
    std::vector<const ToolbarButton*> newlyHidden;
    for (const ToolbarButton& b : buttons)
      if (!b.visible && std::find(hidingOrder.begin(), hidingOrder.end(), b.command) == hidingOrder.end())
        newlyHidden.push_back(&b);
    std::sort(newlyHidden.begin(), newlyHidden.end(),
              [](const ToolbarButton* a, const ToolbarButton* b) { return a->priority > b->priority; });
    for (const ToolbarButton* b : newlyHidden) hidingOrder.push_back(b->command);
    EXPECT_EQ(layout.overflowShown, !hidingOrder.empty()) << width;
    int right = 0;
    for (const ToolbarButton& b : buttons) {
      if (!b.visible) {
        EXPECT_TRUE(b.rect.isEmpty());
        EXPECT_NE(std::find(hidingOrder.begin(), hidingOrder.end(), b.command), hidingOrder.end()) << width;
        continue;
      }
      EXPECT_GE(b.rect.left(), right) << width;
      right = b.rect.right();
    }
    if (layout.overflowShown) {
      EXPECT_GT(layout.overflowRect.left(), right) << width;
    }
  }
  EXPECT_EQ(hidingOrder, expectedHidingOrder);
}

TEST(ToolbarButtonsTest, LiveTooltipFollowsTheDocument) {
  const ToolbarButtons buttons = initButtons();
  EXPECT_EQ(toolbarTooltip(buttons, 5, false, false), u"Live / Pause (no file open)");
  EXPECT_EQ(toolbarTooltip(buttons, 5, true, true), u"LIVE - following the end of the file; click to pause");
  EXPECT_EQ(toolbarTooltip(buttons, 5, true, false), u"PAUSED - click to go live");
  EXPECT_EQ(toolbarTooltip(buttons, 8, true, false), u"More toolbar commands");
  EXPECT_EQ(toolbarTooltip(buttons, 9, true, false), u"");
  EXPECT_EQ(toolbarTooltip(buttons, 0, true, false), u"Open File");
}

}  // namespace
}  // namespace qv::app

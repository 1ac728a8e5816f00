/*
 * Turns a constant table into the button array, then decides by width which buttons stay on the
 * row. The caller fills the array once with initButtons and passes the same array to layOutToolbar
 * for each layout, which rewrites rect and visible in place and returns the separators, overflow
 * button and search width. Position in the array is the button's identity throughout, while
 * priority affects which buttons are dropped and not their order on screen.
 */
#include "app/topchrome/ToolbarButtons.h"

#include <algorithm>
#include <numeric>

#include "app/commands/CommandIds.h"
#include "ui/base/DpiScale.h"

namespace qv::app {
namespace {

struct TableRow {
  int command;
  char16_t glyph;
  const char16_t* tooltip;
  int group;
  int priority;
  bool hasMenu;
};

// Rows are in screen order. Buttons of one group must stay adjacent, because a gap is added
// wherever the group number changes, and the kToggleLive row must stay at kLiveButtonIndex. Group
// numbers start at 0 since rowWidth uses -1 for "no button yet".
constexpr std::array<TableRow, kToolbarButtonCount> kTable{{
    {cmd::kOpen, 0xE8E5, u"Open File", 0, 0, false},
    {cmd::kOpenFolder, 0xE838, u"Open Folder", 0, 1, false},
    {cmd::kExplorer, 0xE90C, u"Explorer", 1, 3, false},
    {cmd::kInspector, 0xE90D, u"Inspector", 1, 4, false},
    {cmd::kBottomPanel, 0xE90E, u"Bottom Panel - right-click for the tool views", 1, 5, true},
    {cmd::kToggleLive, kLiveGlyph, u"Live / Pause", 2, 2, false},
    {cmd::kSplitRight, 0xE8A0, u"Split Right - right-click for more", 3, 7, true},
    {cmd::kAddAlert, 0xEA8F, u"Add Alert", 3, 6, false},
}};

int buttonWidth(const ToolbarButton& button, const ToolbarLayoutInput& input) {
  return button.label.empty() ? ui::scalePixels(kToolbarButtonWidth, input.dpi) : input.labelledWidth;
}

// The width of the given buttons in table order, with the gaps between them and between groups.
int rowWidth(const ToolbarButtons& buttons, const std::vector<bool>& shown, bool withOverflow,
             const ToolbarLayoutInput& input) {
  const auto px = [&input](int n) { return ui::scalePixels(n, input.dpi); };
  int width = 0;
  int previousGroup = -1;
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    if (!shown[i]) continue;
    if (previousGroup >= 0 && buttons[i].group != previousGroup) width += px(kToolbarGroupGap);
    // The gap after the last button is counted too. At 96 dpi with a labelled width of 70, the
    // full row takes 7 * 32 + 72 + 3 * 13 = 335 pixels.
    width += buttonWidth(buttons[i], input) + px(kToolbarButtonGap);
    previousGroup = buttons[i].group;
  }
  if (withOverflow) width += px(kToolbarButtonWidth) + px(kToolbarGroupGap);
  return width;
}

}  // namespace

ToolbarButtons initButtons() {
  ToolbarButtons buttons;
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    const TableRow& row = kTable[i];
    buttons[i].command = row.command;
    buttons[i].glyph = row.glyph;
    buttons[i].tooltip = row.tooltip;
    buttons[i].group = row.group;
    buttons[i].priority = row.priority;
    buttons[i].hasMenu = row.hasMenu;
  }
  buttons[kLiveButtonIndex].label = u"LIVE";
  return buttons;
}

int searchBoxWidth(int innerWidth, std::uint32_t dpi) {
  const auto px = [dpi](int n) { return ui::scalePixels(n, dpi); };
  if (innerWidth < px(kSearchAreaMin + kScopeComboWidth)) return 0;
  // At 96 dpi an inner width of 494 gives 197, raised to 374; 1200 gives 480; 2000 gives 800, cut
  // to 614.
  return std::clamp(innerWidth * 2 / 5, px(kSearchAreaMin), px(kSearchAreaMax));
}

ToolbarLayout layOutToolbar(ToolbarButtons& buttons, const ToolbarLayoutInput& input) {
  const auto px = [&input](int n) { return ui::scalePixels(n, input.dpi); };
  ToolbarLayout layout;
  const int inner = input.clientWidth - 2 * px(kToolbarMargin);
  layout.searchWidth = searchBoxWidth(inner, input.dpi);
  const int available = inner - (layout.searchWidth > 0 ? layout.searchWidth + px(kToolbarGroupGap) : 0);

  std::vector<bool> shown(kToolbarButtonCount, true);
  if (rowWidth(buttons, shown, false, input) > available) {
    layout.overflowShown = true;
    // Starts again from an empty row and adds buttons by priority, now with the overflow button's
    // width reserved. With 200 pixels available and a labelled width of 70, Open, Open Folder and
    // Live reach 192; Explorer would make it 237, so it and all later priorities are hidden.
    std::fill(shown.begin(), shown.end(), false);
    std::array<int, kToolbarButtonCount> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&buttons](int a, int b) { return buttons[a].priority < buttons[b].priority; });
    for (const int i : order) {
      shown[i] = true;
      if (rowWidth(buttons, shown, true, input) > available) {
        shown[i] = false;
        // Stopping at the first button that does not fit keeps the priority strict: a narrower
        // button of lower priority never takes the place of a wider one.
        break;
      }
    }
  }

  const int bottomOffset = px(kToolbarButtonHeight);
  int x = px(kToolbarMargin);
  int previous = -1;
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    ToolbarButton& button = buttons[i];
    button.visible = shown[i];
    if (!shown[i]) {
      button.rect = QRect();
      continue;
    }
    if (previous >= 0 && buttons[previous].group != button.group) {
      // QRect::right() is the last pixel inside the rect, so 1 is added to get the edge. Buttons
      // at 6 and 38 end at 68, which puts the separator at 74 and the next group at 83.
      layout.separators.push_back(buttons[previous].rect.right() + 1 + px(kToolbarGroupGap) / 2);
      x += px(kToolbarGroupGap);
    }
    const int width = buttonWidth(button, input);
    button.rect = QRect(x, input.top, width, bottomOffset);
    x += width + px(kToolbarButtonGap);
    previous = i;
  }
  if (layout.overflowShown) {
    // On a very narrow window no button may be left; the separator is then measured from the left
    // margin.
    const int edge = previous >= 0 ? buttons[previous].rect.right() + 1 : x;
    layout.separators.push_back(edge + px(kToolbarGroupGap) / 2);
    layout.overflowRect = QRect(x + px(kToolbarGroupGap), input.top, px(kToolbarButtonWidth), bottomOffset);
  }
  return layout;
}

std::u16string toolbarTooltip(const ToolbarButtons& buttons, int index, bool documentActive,
                              bool documentLive) {
  // The overflow index equals the button count, so it has to be tested before the range check that
  // would return an empty text.
  if (index == kOverflowIndex) return u"More toolbar commands";
  if (index < 0 || index >= kToolbarButtonCount) return {};
  if (index == kLiveButtonIndex) {
    if (!documentActive) return u"Live / Pause (no file open)";
    return documentLive ? u"LIVE - following the end of the file; click to pause"
                        : u"PAUSED - click to go live";
  }
  return buttons[index].tooltip;
}

}  // namespace qv::app

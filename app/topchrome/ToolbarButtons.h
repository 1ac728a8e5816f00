#pragma once
// The toolbar row's eight command buttons in their fixed table, and the row's layout: which buttons fit
// beside the search box, where the group separators go and where the overflow button sits.

#include <QColor>
#include <QRect>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::app {

struct ToolbarButton {
  int command = 0;
  char16_t glyph = 0;
  std::u16string tooltip;
  int group = 0;
  int priority = 0;  // lower numbers stay visible longest
  bool hasMenu = false;
  std::u16string label;  // drawn beside the glyph; only the Live button has one
  bool switchedOn = false;
  bool enabled = true;
  QColor labelColor;  // invalid: the theme's text colour
  QRect rect;         // empty while hidden
  bool visible = true;

  friend bool operator==(const ToolbarButton&, const ToolbarButton&) = default;
};

inline constexpr int kToolbarButtonCount = 8;
inline constexpr int kOverflowIndex = 8;
inline constexpr int kLiveButtonIndex = 5;  // Live / Pause, whose label shows the state
inline constexpr char16_t kOverflowGlyph = 0xE712;
inline constexpr char16_t kSearchGlyph = 0xE721;
inline constexpr char16_t kLiveGlyph = 0xE768;
inline constexpr char16_t kPausedGlyph = 0xE769;

using ToolbarButtons = std::array<ToolbarButton, kToolbarButtonCount>;

// The table, in its order, with every button enabled and the Live button labelled "LIVE".
ToolbarButtons initButtons();

// Sizes at 96 dpi.
inline constexpr int kToolbarRowHeight = 34;
inline constexpr int kToolbarButtonHeight = 28;
inline constexpr int kToolbarButtonWidth = 30;
inline constexpr int kToolbarMargin = 6;
inline constexpr int kToolbarButtonGap = 2;
inline constexpr int kToolbarGroupGap = 13;
inline constexpr int kToolbarSeparatorInset = 8;
inline constexpr int kLabelGlyphBox = 26;
inline constexpr int kLabelMargin = 10;
inline constexpr int kScopeComboWidth = 120;
inline constexpr int kSearchAreaMin = 374;
inline constexpr int kSearchAreaMax = 614;

struct ToolbarLayoutInput {
  int clientWidth = 0;
  int top = 0;  // y of the row's top edge
  std::uint32_t dpi = 96;
  int labelledWidth = 0;  // width of a labelled button, in pixels
};

struct ToolbarLayout {
  std::vector<int> separators;  // x positions
  QRect overflowRect;
  bool overflowShown = false;
  int searchWidth = 0;  // 0: no room for the search box
};

// The search area's width for the row's inner width: 0 below 494 px, else 2/5 of it within 374..614.
int searchBoxWidth(int innerWidth, std::uint32_t dpi);
// Sets every button's rect and visible flag.
ToolbarLayout layOutToolbar(ToolbarButtons& buttons, const ToolbarLayoutInput& input);

// The tooltip of button `index` (8 the overflow button), before its shortcut is added.
std::u16string toolbarTooltip(const ToolbarButtons& buttons, int index, bool documentActive,
                              bool documentLive);

}  // namespace qv::app

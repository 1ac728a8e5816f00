#pragma once
// Where a moved tab goes, and what a move answers.

#include <cstdint>

namespace qv {

enum class TabPlacement : std::uint8_t {
  Into = 0,     // into the pane as a tab
  LeftOf = 1,   // a new pane before it, side by side
  RightOf = 2,  // a new pane after it, side by side
  Above = 3,    // a new pane before it, stacked
  Below = 4,    // a new pane after it, stacked
};

struct WorkspaceTarget {
  std::uint32_t paneId = 0;
  TabPlacement placement = TabPlacement::Into;
  std::uint64_t index = 0;
  bool indexGiven = false;  // without it a tab moved into another pane goes to the end
};

enum class TabMoveResult : std::uint8_t {
  Moved = 0,        // moved, or movable when only checked
  NothingToDo = 1,  // the tab would stay where it is, or the only tab of a pane would go beside itself
  Refused = 2,      // an unknown view or pane
};

}  // namespace qv

#pragma once
// Where a tab dragged over a pane lands: into the pane, or into a new split at one of its edges, and the
// words the window shows for it while the tab hovers.

#include <cstdint>
#include <string>
#include <string_view>

#include "workspace/layout/WorkspaceTarget.h"

namespace qv {

// A pane's rectangle in screen pixels; right and bottom are exclusive.
struct PaneRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// The zone under the point: the edge nearest to it when that is within a quarter of the pane, else
// Into. An axis shorter than twice `margin` offers no edge zone.
TabPlacement dropZoneAt(const PaneRect& pane, std::int32_t x, std::int32_t y, std::int32_t margin);
// The part of the pane the zone would fill: a half for an edge, the whole pane for Into.
PaneRect dropZoneRect(const PaneRect& pane, TabPlacement zone);
std::u16string_view dropZoneText(TabPlacement zone);
// The status text of a tab drop: "Move app.log in a new split on the left", "Move app.log here", ...
std::u16string moveLabel(std::u16string_view caption, TabPlacement zone, bool samePane);

}  // namespace qv

/*
 * Turns a pointer position into a placement, and the placement into a rectangle and words. No
 * state is kept: rectangle and label agree when both are given the same result of dropZoneAt.
 */
#include "workspace/drag/DropZone.h"

#include <array>

#include "core/base/Format.h"

namespace qv {

TabPlacement dropZoneAt(const PaneRect& pane, std::int32_t x, std::int32_t y, std::int32_t margin) {
  const double width = static_cast<double>(pane.right) - pane.left;
  const double height = static_cast<double>(pane.bottom) - pane.top;
  if (width <= 0 || height <= 0) return TabPlacement::Into;
  // A distance of 1.0 is never under the 0.25 limit, which switches the axis off: with a margin of
  // 60, a pane 100 wide has no left or right zone.
  const bool narrow = width < 2.0 * margin;
  const bool low = height < 2.0 * margin;
  // Left, right, top, bottom: the earlier edge wins a tie.
  const std::array<double, 4> distances = {
      narrow ? 1.0 : (x - pane.left) / width,
      narrow ? 1.0 : (pane.right - x) / width,
      low ? 1.0 : (y - pane.top) / height,
      low ? 1.0 : (pane.bottom - y) / height,
  };
  // Distances are shares of the pane, not pixels: in an 800 by 600 pane the point 100, 300 gives
  // 0.125, 0.875, 0.5 and 0.5, so left wins.
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < distances.size(); ++i)
    if (distances[i] < distances[nearest]) nearest = i;
  if (distances[nearest] >= 0.25) return TabPlacement::Into;
  // The cast needs LeftOf, RightOf, Above and Below to have the values 1 to 4, in the order of the
  // distances.
  return static_cast<TabPlacement>(nearest + 1);
}

PaneRect dropZoneRect(const PaneRect& pane, TabPlacement zone) {
  PaneRect part = pane;
  // Both halves use this edge: 0 to 101 splits into 0 to 50 and 50 to 101.
  const std::int32_t middleX = pane.left + (pane.right - pane.left) / 2;
  const std::int32_t middleY = pane.top + (pane.bottom - pane.top) / 2;
  switch (zone) {
    case TabPlacement::LeftOf:
      part.right = middleX;
      break;
    case TabPlacement::RightOf:
      part.left = middleX;
      break;
    case TabPlacement::Above:
      part.bottom = middleY;
      break;
    case TabPlacement::Below:
      part.top = middleY;
      break;
    case TabPlacement::Into:
      break;
  }
  return part;
}

std::u16string_view dropZoneText(TabPlacement zone) {
  switch (zone) {
    case TabPlacement::LeftOf:
      return u"in a new split on the left";
    case TabPlacement::RightOf:
      return u"in a new split on the right";
    case TabPlacement::Above:
      return u"in a new split above";
    case TabPlacement::Below:
      return u"in a new split below";
    case TabPlacement::Into:
      break;
  }
  return u"here";
}

std::u16string moveLabel(std::u16string_view caption, TabPlacement zone, bool samePane) {
  if (zone != TabPlacement::Into) return format(u"Move {} {}", caption, dropZoneText(zone));
  return samePane ? format(u"Move {} here", caption) : format(u"Move {} to this pane", caption);
}

}  // namespace qv

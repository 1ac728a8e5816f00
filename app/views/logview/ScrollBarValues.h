#pragma once
// What the log view's scroll bars show: the vertical bar maps the data onto 2^19 steps, the horizontal
// bar counts columns. A bar that is not needed gets the range 0 to 0 and is disabled.

#include <cstdint>

namespace qv::app {

struct ScrollBarValues {
  std::int32_t maximum = 0;
  std::int32_t page = 1;
  std::int32_t position = 0;
  bool enabled = false;

  friend bool operator==(const ScrollBarValues&, const ScrollBarValues&) = default;
};

// Qt places a thumb with integer arithmetic only while the bar's range is at most INT_MAX / 4096; above
// that it scales in floating point, and a thumb at the end of the range then lands a pixel short of it
// for some ranges, so that the thumb of a view following a growing file jumps at every frame. These
// steps and a page of at least two keep the range (steps - page + 1) within that bound.
inline constexpr std::int32_t kVerticalSteps = 1 << 19;
inline constexpr std::int32_t kLeastVerticalPage = 2;

ScrollBarValues verticalScrollValues(bool hasDocument, bool live, double topFraction, double visibleFraction);
ScrollBarValues horizontalScrollValues(bool hasDocument, bool wrap, std::uint32_t maxTextLength,
                                       std::uint32_t visibleColumns, std::uint32_t hScroll);

}  // namespace qv::app

/*
 * Turns the view's place and size into the maximum, page and position that a bar is given.
 */
#include "app/views/logview/ScrollBarValues.h"

#include <algorithm>
#include <cmath>

namespace qv::app {

ScrollBarValues verticalScrollValues(bool hasDocument, bool live, double topFraction,
                                     double visibleFraction) {
  if (!hasDocument || visibleFraction >= 1.0) return {};
  ScrollBarValues values;
  values.maximum = kVerticalSteps;
  values.page = std::max(kLeastVerticalPage, static_cast<std::int32_t>(visibleFraction * kVerticalSteps));
  // The last position a thumb can take: a quarter visible gives page 131,072 and end 393,217. A
  // live view is pinned there, whatever its top fraction.
  const std::int32_t end = kVerticalSteps + 1 - values.page;
  const auto top = static_cast<std::int32_t>(std::max(0.0, std::round(topFraction * kVerticalSteps)));
  values.position = live ? end : std::min(end, top);
  values.enabled = true;
  return values;
}

ScrollBarValues horizontalScrollValues(bool hasDocument, bool wrap, std::uint32_t maxTextLength,
                                       std::uint32_t visibleColumns, std::uint32_t hScroll) {
  // Two columns beyond the longest text: length 100 with 80 visible gives 102, so the bar's range
  // ends at 102 - 80 + 1 = 23.
  const std::uint64_t range = std::uint64_t{maxTextLength} + 2;
  if (!hasDocument || wrap || visibleColumns >= range) return {};
  ScrollBarValues values;
  values.maximum = static_cast<std::int32_t>(std::min<std::uint64_t>(range, INT32_MAX));
  values.page = static_cast<std::int32_t>(visibleColumns);
  values.position = static_cast<std::int32_t>(std::min<std::uint32_t>(hScroll, INT32_MAX));
  values.enabled = true;
  return values;
}

}  // namespace qv::app

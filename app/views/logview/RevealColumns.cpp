/*
 * Picks a new scroll by where the range lies: left of the window, inside it, just right of it, or
 * far away.
 */
#include "app/views/logview/RevealColumns.h"

#include <algorithm>

namespace qv::app {

namespace {

constexpr std::uint32_t kNarrowWindow = 48;
constexpr std::uint32_t kWideMargin = 8;

std::uint32_t marginFor(std::uint32_t columns) {
  if (columns < 2) return 0;
  return columns < kNarrowWindow ? columns / 6 : kWideMargin;
}

std::uint32_t lessMargin(std::uint32_t column, std::uint32_t margin) {
  return column <= margin ? 0 : column - margin;
}

}  // namespace

std::uint32_t revealColumns(std::uint32_t hScroll, std::uint32_t visibleColumns, std::uint32_t first,
                            std::uint32_t last) {
  const std::uint64_t c = visibleColumns;
  const std::uint32_t m = marginFor(visibleColumns);
  const std::uint64_t e = hScroll;
  const std::uint64_t a = first;
  std::uint64_t f = a <= c / 3 ? 0 : a - c / 3;
  // At scroll 0 nothing lies further left, so no margin is asked for.
  if (a < e + (e > 0 ? m : 0)) {
    if (a + c >= e) f = lessMargin(first, m);
    return static_cast<std::uint32_t>(f);
  }
  const std::uint64_t most = std::max(first, last);
  if (most + m < c + e) return hScroll;
  // With 80 columns at scroll 0, column 85 gives 85 + 8 + 1 - 80 = 14; column 200 is too far and
  // keeps 200 - 26 = 174.
  if (most < e + 2 * c) f = most + m + 1 - c;  // most + m >= c here
  // A range wider than the window shows its start.
  if (a < f) return lessMargin(first, m);
  return static_cast<std::uint32_t>(f);
}

}  // namespace qv::app

/*
 * Works out window rectangles with plain arithmetic on the rectangles and monitors it is handed.
 * For a saved placement, the setting and the minimum size are checked first, then the monitor with
 * the largest overlap is chosen, and its work area clamps the rectangle. Differences of edges are
 * taken in 64 bits, so that extreme saved coordinates do not overflow on the way.
 */
#include "app/entry/PlacementRects.h"

#include <algorithm>

namespace qv::app {
namespace {

// The title strip whose visibility keeps a window reachable with the mouse.
constexpr std::int64_t kTitleStripHeight = 32;
constexpr std::int64_t kTitleStripMinVisible = 100;

std::int64_t overlapArea(const ScreenRect& a, const ScreenRect& b) {
  const std::int64_t w = std::int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
  const std::int64_t h = std::int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Shared edges count as touching, so a rectangle that only borders a monitor passes here although
// its overlap area is 0.
bool touches(const ScreenRect& a, const ScreenRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

ScreenRect clampToWorkArea(const ScreenRect& r, const ScreenRect& work) {
  const std::int64_t w = std::int64_t{r.right} - r.left;
  const std::int64_t h = std::int64_t{r.bottom} - r.top;
  // Negative sides count as 0; otherwise two of them would multiply to a positive area.
  const std::int64_t area = std::max<std::int64_t>(w, 0) * std::max<std::int64_t>(h, 0);
  const std::int64_t visibleWidth =
      std::max<std::int64_t>(0, std::int64_t{std::min(work.right, r.right)} - std::max(work.left, r.left));
  const std::int64_t top = std::max(r.top, work.top);
  const std::int64_t visibleHeight =
      std::max<std::int64_t>(0, std::int64_t{std::min(work.bottom, r.bottom)} - top);
  // The strip is the top 32 pixels of the window. With a top of -40 and a work area starting at 0
  // it ends at -8, so none of it is visible and the window is moved.
  const std::int64_t titleVisible =
      std::min<std::int64_t>(work.bottom, r.top + kTitleStripHeight) - top > 0 ? visibleWidth : 0;
  // Doubling the visible area tests for half without a division. A window narrower than 100 pixels
  // needs its whole width visible, and an empty rectangle never passes.
  if (area > 0 && 2 * visibleWidth * visibleHeight >= area &&
      titleVisible >= std::min(w, kTitleStripMinVisible))
    return r;
  const std::int64_t newWidth = std::min<std::int64_t>(std::int64_t{work.right} - work.left, w);
  const std::int64_t newHeight = std::min<std::int64_t>(std::int64_t{work.bottom} - work.top, h);
  // The size is already limited to the work area, so pulling the far edge in cannot push the near
  // edge out. In a work area of 0,0,1920,1040 the rectangle 1800,100,2600,700 shows only 120 of
  // its 800 columns and becomes 1120,100,1920,700.
  const std::int64_t x = std::min<std::int64_t>(work.right - newWidth, std::max(r.left, work.left));
  const std::int64_t y = std::min<std::int64_t>(work.bottom - newHeight, std::max(r.top, work.top));
  return ScreenRect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                    static_cast<std::int32_t>(x + newWidth), static_cast<std::int32_t>(y + newHeight)};
}

ScreenRect scaleRectForDpi(const ScreenRect& r, std::uint32_t fromDpi, std::uint32_t toDpi) {
  // A DPI of 0 means there is nothing to scale by; returning here also keeps the division below
  // from dividing by zero.
  if (fromDpi == 0 || toDpi == 0 || fromDpi == toDpi) return r;
  const std::int64_t from = fromDpi;
  const std::int64_t to = toDpi;
  // Adding half the divisor rounds to nearest: a width of 801 from 96 to 144 DPI is 1201.5 and
  // becomes 1202.
  const std::int64_t width = (to * (std::int64_t{r.right} - r.left) + from / 2) / from;
  const std::int64_t height = (to * (std::int64_t{r.bottom} - r.top) + from / 2) / from;
  return ScreenRect{r.left, r.top, static_cast<std::int32_t>(r.left + width),
                    static_cast<std::int32_t>(r.top + height)};
}

std::optional<MonitorArea> nearestMonitor(const ScreenRect& rect, const std::vector<MonitorArea>& monitors) {
  const MonitorArea* best = nullptr;
  // Starts below zero so that a monitor touched only at its edge, with area 0, can still be
  // chosen. On equal areas the earlier monitor in the list stays.
  std::int64_t bestArea = -1;
  for (const MonitorArea& monitor : monitors) {
    if (!touches(rect, monitor.bounds)) continue;
    const std::int64_t area = overlapArea(rect, monitor.bounds);
    if (area > bestArea) {
      best = &monitor;
      bestArea = area;
    }
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

SavedPlacement savedPlacement(const Settings& settings, const std::vector<MonitorArea>& monitors) {
  SavedPlacement placement;
  const WindowPlacement& saved = settings.window.placement;
  // Each early return hands back the default placement, whose valid flag is false.
  if (!settings.general.restoreWindow || !saved.valid) return placement;
  const ScreenRect rect{saved.left, saved.top, saved.right, saved.bottom};
  if (rect.width() < kMinPlacementWidth || rect.height() < kMinPlacementHeight) return placement;
  const std::optional<MonitorArea> monitor = nearestMonitor(rect, monitors);
  if (!monitor) return placement;
  placement.rect = clampToWorkArea(rect, monitor->workArea);
  placement.maximized = saved.maximized;
  // The rectangle is not rescaled here; the DPI it was saved at travels with it.
  placement.dpi = saved.dpi;
  placement.valid = true;
  return placement;
}

ScreenRect defaultWindowRect(const ScreenRect& workArea) {
  // A work area of 1920 x 1040 at the origin gives 1440 x 780 at 240,130. The minimum takes over
  // when three quarters would be smaller.
  const std::int32_t width = std::max(kMinPlacementWidth, workArea.width() * 3 / 4);
  const std::int32_t height = std::max(kMinPlacementHeight, workArea.height() * 3 / 4);
  const std::int32_t left = workArea.left + (workArea.width() - width) / 2;
  const std::int32_t top = workArea.top + (workArea.height() - height) / 2;
  return ScreenRect{left, top, left + width, top + height};
}

}  // namespace qv::app

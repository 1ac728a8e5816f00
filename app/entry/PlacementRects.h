#pragma once
// Where the window goes on screen: the saved placement checked against the monitors that are
// attached now, clamped to a work area, and rescaled when the display scale changed.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/settings/Settings.h"

namespace qv::app {

// Edges in screen pixels; right and bottom lie outside the rectangle.
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  std::int32_t width() const { return right - left; }
  std::int32_t height() const { return bottom - top; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct MonitorArea {
  ScreenRect bounds;
  ScreenRect workArea;
};

struct SavedPlacement {
  ScreenRect rect;
  bool maximized = false;
  std::uint32_t dpi = 96;
  bool valid = false;
};

inline constexpr std::int32_t kMinPlacementWidth = 200;
inline constexpr std::int32_t kMinPlacementHeight = 150;

// The rectangle unchanged when most of it and enough of its title strip lie in the work area, else
// moved (and shrunk to the work area's size) to lie inside it.
ScreenRect clampToWorkArea(const ScreenRect& rect, const ScreenRect& workArea);

// The size rescaled from one DPI to another, rounded to the nearest pixel; the corner stays.
ScreenRect scaleRectForDpi(const ScreenRect& rect, std::uint32_t fromDpi, std::uint32_t toDpi);

// The saved placement to use: only with general.restoreWindow, a saved placement of at least
// 200 x 150 pixels that touches an attached monitor; clamped to the work area of the monitor it
// overlaps most. Invalid otherwise.
SavedPlacement savedPlacement(const Settings& settings, const std::vector<MonitorArea>& monitors);

// Where a window without a saved placement opens: three quarters of the work area each way, centred,
// as a desktop's default placement gives; Qt would otherwise size it to its widgets' hints.
ScreenRect defaultWindowRect(const ScreenRect& workArea);

// The monitor a rectangle overlaps most, or none when it touches no monitor.
std::optional<MonitorArea> nearestMonitor(const ScreenRect& rect, const std::vector<MonitorArea>& monitors);

}  // namespace qv::app

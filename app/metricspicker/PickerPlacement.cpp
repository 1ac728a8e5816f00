/*
 * Saves a dialog's rectangle with its DPI and brings it back on the displays attached now.
 * takePickerPlacement writes the placement; restorePickerPlacement checks it, has
 * restoredPickerRect compute the rectangle from plain data, and applies it.
 */
#include "app/metricspicker/PickerPlacement.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/entry/ScreenAreas.h"

namespace qv::app {

ScreenRect restoredPickerRect(const WindowPlacement& saved, std::uint32_t dpiNow,
                              const std::vector<MonitorArea>& monitors) {
  const ScreenRect scaled =
      scaleRectForDpi(ScreenRect{saved.left, saved.top, saved.right, saved.bottom}, saved.dpi, dpiNow);
  std::optional<MonitorArea> monitor = nearestMonitor(scaled, monitors);
  // nearestMonitor may give none although monitors exist; the first one then serves.
  if (!monitor && !monitors.empty()) monitor = monitors.front();
  if (!monitor) return scaled;
  const ScreenRect& work = monitor->workArea;
  const std::int32_t width = std::min(scaled.width(), work.width());
  const std::int32_t height = std::min(scaled.height(), work.height());
  // The cut sizes keep right - width at or above left, as std::clamp requires. On a work area from
  // 0 to 1920, a dialog 800 wide saved at 1500 moves to 1120.
  const std::int32_t left = std::clamp(scaled.left, work.left, work.right - width);
  const std::int32_t top = std::clamp(scaled.top, work.top, work.bottom - height);
  return ScreenRect{left, top, left + width, top + height};
}

void restorePickerPlacement(QWidget& dialog, const WindowPlacement& saved) {
  if (!saved.valid || saved.left >= saved.right || saved.top >= saved.bottom) return;
  const ScreenRect rect = restoredPickerRect(saved, logicalDpiOf(dialog), attachedMonitors());
  // Never smaller than the dialog's minimum: its controls must fit.
  dialog.setGeometry(rect.left, rect.top, std::max(rect.width(), dialog.minimumWidth()),
                     std::max(rect.height(), dialog.minimumHeight()));
  // Set after the geometry, so that this rectangle is what the dialog returns to when it is no
  // longer maximized.
  if (saved.maximized) dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
}

void takePickerPlacement(const QWidget& dialog, WindowPlacement& placement) {
  // While maximized, geometry() is the enlarged rectangle, so the normal one is taken instead.
  const QRect normal = dialog.isMaximized() ? dialog.normalGeometry() : dialog.geometry();
  if (!normal.isValid()) return;
  placement.left = normal.x();
  placement.top = normal.y();
  placement.right = normal.x() + normal.width();
  placement.bottom = normal.y() + normal.height();
  placement.maximized = dialog.isMaximized();
  placement.dpi = logicalDpiOf(dialog);
  placement.valid = true;
}

}  // namespace qv::app

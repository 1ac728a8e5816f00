/*
 * Converts Qt's screens and rectangles into the types the placement arithmetic uses, reading the
 * current screen list on each call.
 */
#include "app/entry/ScreenAreas.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace qv::app {

ScreenRect screenRectOf(const QRect& rect) {
  // Computed from position and size because QRect::right() and bottom() name the last pixel
  // inside, one less than the outside edge needed here.
  return ScreenRect{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
}

std::vector<MonitorArea> attachedMonitors() {
  std::vector<MonitorArea> monitors;
  for (const QScreen* screen : QGuiApplication::screens())
    monitors.push_back(
        MonitorArea{screenRectOf(screen->geometry()), screenRectOf(screen->availableGeometry())});
  return monitors;
}

std::uint32_t logicalDpiOf(const QWidget& window) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? static_cast<std::uint32_t>(std::lround(screen->logicalDotsPerInch())) : 96;
}

}  // namespace qv::app

#pragma once
// The screens as the placement rules see them: monitors with their work areas, and a window's scale.

#include <cstdint>
#include <vector>

#include "app/entry/PlacementRects.h"

class QRect;
class QWidget;

namespace qv::app {

ScreenRect screenRectOf(const QRect& rect);
// Qt places windows in device-independent pixels; the work areas are in the same units.
std::vector<MonitorArea> attachedMonitors();
// The logical dots per inch of the window's screen (of the primary screen before it has one), 96 when
// there is no screen at all.
std::uint32_t logicalDpiOf(const QWidget& window);

}  // namespace qv::app

#pragma once
// Where the metric picker opens again: the placement it was left in, rescaled when the display scale
// changed since and kept wholly inside the work area of the monitor nearest to it.

#include <cstdint>
#include <vector>

#include "app/entry/PlacementRects.h"
#include "core/settings/Settings.h"

class QWidget;

namespace qv::app {

// The saved rectangle with its size scaled by dpiNow / saved.dpi (the top-left corner stays), the size
// cut to the work area, then moved into it. Without a monitor the scaled rectangle as it is.
ScreenRect restoredPickerRect(const WindowPlacement& saved, std::uint32_t dpiNow,
                              const std::vector<MonitorArea>& monitors);

// Places a dialog not shown yet where a valid placement says, maximized when it was.
void restorePickerPlacement(QWidget& dialog, const WindowPlacement& saved);
// The dialog's normal rectangle, whether it is maximized and its DPI; valid from then on.
void takePickerPlacement(const QWidget& dialog, WindowPlacement& placement);

}  // namespace qv::app

#pragma once
// The swatch of a series colour in the picker's lists and menus.

#include <QIcon>

#include <cstdint>

namespace qv::app {

// A square of `side` pixels filled with the 0xRRGGBB colour and framed in gray.
QIcon seriesSwatchIcon(std::uint32_t color, int side);
// The side of a swatch on the current theme: 14 pixels at 96 DPI.
int seriesSwatchSide();

}  // namespace qv::app

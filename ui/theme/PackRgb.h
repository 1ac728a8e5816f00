#pragma once
// Colour channels of 0 to 1 as one 0xRRGGBB value.

#include <cstdint>

namespace qv::ui {

// Each channel is limited to 0..1 and rounded to 0..255; red in bits 16-23, blue in bits 0-7.
std::uint32_t packRgb(float red, float green, float blue);

}  // namespace qv::ui

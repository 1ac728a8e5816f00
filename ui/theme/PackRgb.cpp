/*
 * Clamps and rounds colour channels, then shifts them into one integer.
 */
#include "ui/theme/PackRgb.h"

#include <algorithm>

namespace qv::ui {
namespace {

std::uint32_t channelOf(float value) {
  if (!(value > 0.0F)) return 0;  // also a NaN
  // Truncation after adding 0.5 rounds: 0.5 gives 128.
  return static_cast<std::uint32_t>(std::min(value, 1.0F) * 255.0F + 0.5F);
}

}  // namespace

std::uint32_t packRgb(float red, float green, float blue) {
  return (channelOf(red) << 16) | (channelOf(green) << 8) | channelOf(blue);
}

}  // namespace qv::ui

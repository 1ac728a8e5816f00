#pragma once
// Pixel sizes are given at 96 dpi and scaled to the window's dpi, rounded as the nearest integer
// (halves away from zero); a line of 1 or 2 px never becomes thinner than that.

#include <cstdint>
#include <cstdlib>

namespace qv::ui {

inline constexpr std::uint32_t kBaseDpi = 96;

// n × numerator / denominator, rounded to the nearest integer, halves away from zero.
inline int mulDiv(int n, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const long long product = static_cast<long long>(n) * numerator;
  const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
  return static_cast<int>(negative ? -magnitude : magnitude);
}

inline int scalePixels(int pixelsAt96, std::uint32_t dpi) {
  const int scaled = mulDiv(pixelsAt96, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
  if (pixelsAt96 > 0 && pixelsAt96 <= 2 && scaled < pixelsAt96) return pixelsAt96;
  return scaled;
}

}  // namespace qv::ui

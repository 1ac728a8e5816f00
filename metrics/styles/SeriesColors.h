#pragma once
// The ten-colour palette of metric series and the texts of colours.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv {

struct SeriesPaletteColor {
  std::u16string_view name;
  std::uint32_t color;  // 0xRRGGBB
};

// Blue, Orange, Red, Teal, Green, Yellow, Purple, Pink, Brown, Gray, in that order.
std::span<const SeriesPaletteColor> seriesPalette();
// The palette name of the low 24 bits, else their hex text.
std::u16string seriesColorName(std::uint32_t color);
// "#RRGGBB" in upper-case hex of the low 24 bits.
std::u16string colorHexText(std::uint32_t color);
// Exactly "#" and six hex digits of either case.
std::optional<std::uint32_t> parseColorHex(std::u16string_view text);
// Whether two 0xRRGGBB colours are hard to tell apart: their redmean distance is below 100.
bool colorsTooClose(std::uint32_t a, std::uint32_t b);

}  // namespace qv

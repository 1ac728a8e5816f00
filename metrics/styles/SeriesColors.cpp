#include "metrics/styles/SeriesColors.h"

#include <array>
#include <cmath>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"

namespace qv {
namespace {

constexpr std::uint32_t kSeriesColorMask = 0xFFFFFF;

constexpr std::array<SeriesPaletteColor, 10> kSeriesPalette = {{
    {u"Blue", 0x4E79A7},
    {u"Orange", 0xF28E2B},
    {u"Red", 0xE15759},
    {u"Teal", 0x76B7B2},
    {u"Green", 0x59A14F},
    {u"Yellow", 0xEDC948},
    {u"Purple", 0xB07AA1},
    {u"Pink", 0xFF9DA7},
    {u"Brown", 0x9C755F},
    {u"Gray", 0xBAB0AC},
}};

}  // namespace

std::span<const SeriesPaletteColor> seriesPalette() {
  return kSeriesPalette;
}

std::u16string seriesColorName(std::uint32_t color) {
  for (const SeriesPaletteColor& entry : kSeriesPalette) {
    if (entry.color == (color & kSeriesColorMask)) return std::u16string(entry.name);
  }
  return colorHexText(color);
}

std::u16string colorHexText(std::uint32_t color) {
  return format(u"#{:06X}", color & kSeriesColorMask);
}

std::optional<std::uint32_t> parseColorHex(std::u16string_view text) {
  if (text.size() != 7 || text[0] != u'#') return std::nullopt;
  std::uint32_t color = 0;
  for (const char16_t digit : text.substr(1)) {
    const int value = hexDigitValue(digit);
    if (value < 0) return std::nullopt;
    color = (color << 4) | static_cast<std::uint32_t>(value);
  }
  return color;
}

bool colorsTooClose(std::uint32_t a, std::uint32_t b) {
  const auto component = [](std::uint32_t color, int shift) {
    return static_cast<double>((color >> shift) & 0xFFu);
  };
  const double meanRed = (component(a, 16) + component(b, 16)) / 2;
  const double dr = component(a, 16) - component(b, 16);
  const double dg = component(a, 8) - component(b, 8);
  const double db = component(a, 0) - component(b, 0);
  const double distance =
      std::sqrt((2 + meanRed / 256) * dr * dr + 4 * dg * dg + (2 + (255 - meanRed) / 256) * db * db);
  return distance < 100;
}

}  // namespace qv

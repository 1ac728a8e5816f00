#pragma once
// The colours of the painted document views, light or dark, copied as one value into the rendering
// context. Entries 0-16 are view colours, 17-32 the token colours of coloured record text, 33 is zero.

#include <QColor>

#include <array>
#include <cstdint>

namespace qv {

struct ViewColor {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
};

inline constexpr int kViewPaletteEntries = 34;
inline constexpr int kViewTokenColors = 16;
inline constexpr int kFirstTokenEntry = 17;

// The views' own entries: background, text and caret, empty-view message, gutter, gutter separator,
// band of marked lines. The views choose the others.
enum ViewPaletteEntry : int {
  kViewBackground = 0,
  kViewText = 1,
  kViewEmptyMessage = 2,
  kViewGutter = 3,
  kViewGutterSeparator = 5,
  kViewMarkedBand = 7,
};

struct ViewPalette {
  std::array<ViewColor, kViewPaletteEntries> colors{};
  std::uint8_t dark = 0;

  const ViewColor& token(int k) const { return colors.at(kFirstTokenEntry + k); }
};

void lightViewPalette(ViewPalette& palette);
void darkViewPalette(ViewPalette& palette);
void setTokenColors(ViewPalette& palette, bool dark);
// `rgb` is 0xRRGGBB; alpha becomes 1.
void setTokenColor(ViewPalette& palette, int token, std::uint32_t rgb);

inline QColor toQColor(const ViewColor& c) {
  return QColor::fromRgbF(c.r, c.g, c.b, c.a);
}

}  // namespace qv

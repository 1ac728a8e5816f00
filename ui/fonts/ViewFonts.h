#pragma once
// The fonts and measured metrics the painted document views share. The rendering context derives
// from ViewFonts, so that createViewFonts fills the context it is given and raises its generation.

#include <QFont>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "ui/fonts/ViewMetrics.h"

namespace qv {

// A font with the layout every row painted with it shares: alignment in its cell and the uniform
// row height and baseline (zero for the header format, which lays out single labels).
struct TextFormat {
  QFont font;
  Qt::Alignment alignment = Qt::AlignLeft;
  float lineHeight = 0;
  float baseline = 0;
};

inline constexpr float kMinViewFontPoints = 5.0f;
inline constexpr float kMaxViewFontPoints = 72.0f;

struct ViewFonts {
  TextFormat textFormat;
  TextFormat gutterFormat;
  TextFormat headerFormat;
  ViewMetrics metrics;
  std::u16string fontFamily;
  float fontSize = 0;  // points, 5 to 72
  // Raised on every successful change of the fonts and on every palette change: a painted view that
  // sees a value other than the one it last painted with rebuilds its brushes and cached layouts.
  std::uint64_t styleGeneration = 0;

  static bool hasFontFamily(std::u16string_view name);
};

}  // namespace qv

namespace qv::ui {

using FamilyProbe = std::function<bool(std::u16string_view)>;

// The requested family when installed, else the first installed fallback (the desktop's fixed-pitch
// font first), else the request unchanged.
std::u16string chooseViewFontFamily(std::u16string_view requested, const FamilyProbe& installed);

// Replaces the context's formats, metrics, family and size and raises its generation; a failure
// leaves everything as it was.
Status createViewFonts(ViewFonts& context, std::u16string_view family, float points, float lineSpacing);

// Cells of `charWidth` that `characters` characters of `sample` take on average (1 to 4); 2 when the
// text cannot be measured.
int measureGlyphCells(const QFont& font, float charWidth, std::u16string_view sample, int characters);

}  // namespace qv::ui

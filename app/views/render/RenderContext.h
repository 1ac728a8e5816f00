#pragma once
// What every painted view of one main window shares: the viewer fonts with their measured metrics, and
// a copy of the theme's view palette. Qt paints each widget in its own paint event, so there is no
// device or swap chain to share; a palette change raises `paletteGeneration` as a font change raises
// `styleGeneration`, and views drop what they cached from the old values.

#include <QColor>

#include <cstdint>
#include <memory>

#include "core/base/Result.h"
#include "ui/fonts/ViewFonts.h"
#include "ui/theme/ViewPalette.h"

namespace qv {

struct RenderContext : ViewFonts {
  static constexpr float kDefaultFontPoints = 10.0f;

  ViewPalette palette;
  std::uint64_t paletteGeneration = 1;

  // The desktop's fixed-pitch font at 10 points, and the light or dark palette the desktop asks for.
  static Result<std::unique_ptr<RenderContext>> create();

  void setPalette(const ViewPalette& next);
  QColor color(int entry) const;
  // Changes whenever the fonts or the palette changed.
  std::uint64_t generation() const { return styleGeneration * 1'000'003 + paletteGeneration; }
};

}  // namespace qv

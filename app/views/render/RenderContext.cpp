/*
 * Fills a context with fonts and a palette, and counts each palette set, so generation() changes
 * even if the new palette equals the old.
 */
#include "app/views/render/RenderContext.h"

#include "ui/theme/SystemTheme.h"

namespace qv {

Result<std::unique_ptr<RenderContext>> RenderContext::create() {
  auto context = std::make_unique<RenderContext>();
  if (const Status fonts = ui::createViewFonts(*context, u"", kDefaultFontPoints, 1.0f); !fonts)
    return fonts.error();
  if (ui::systemAppsUseDarkTheme()) {
    darkViewPalette(context->palette);
  } else {
    lightViewPalette(context->palette);
  }
  return context;
}

void RenderContext::setPalette(const ViewPalette& next) {
  palette = next;
  ++paletteGeneration;
}

QColor RenderContext::color(int entry) const {
  // An index outside the palette, negative ones included, gives the kViewText colour instead of
  // reading past the array.
  if (entry < 0 || entry >= kViewPaletteEntries) return toQColor(palette.colors[kViewText]);
  return toQColor(palette.colors[static_cast<std::size_t>(entry)]);
}

}  // namespace qv

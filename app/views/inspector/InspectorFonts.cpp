#include "app/views/inspector/InspectorFonts.h"

#include <QWidget>

#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// The name line stands out from the rows by a fifth.
constexpr double kInspectorTitleScale = 1.2;

}  // namespace

InspectorFonts InspectorFonts::current(const QWidget& widget) {
  const ui::Theme& theme = ui::currentTheme();
  InspectorFonts fonts;
  fonts.normal = theme.uiFont ? *theme.uiFont : widget.font();
  fonts.bold = theme.uiBoldFont ? *theme.uiBoldFont : widget.font();
  if (!theme.uiBoldFont) fonts.bold.setWeight(QFont::DemiBold);
  fonts.small = theme.uiSmallFont ? *theme.uiSmallFont : widget.font();
  fonts.title = fonts.bold;
  if (fonts.title.pixelSize() > 0) {
    fonts.title.setPixelSize(static_cast<int>(fonts.title.pixelSize() * kInspectorTitleScale));
  } else {
    fonts.title.setPointSizeF(fonts.title.pointSizeF() * kInspectorTitleScale);
  }
  fonts.section = fonts.bold;
  return fonts;
}

}  // namespace qv::app

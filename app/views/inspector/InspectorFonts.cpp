#include "app/views/inspector/InspectorFonts.h"

#include <QWidget>

#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// The name line is the bold font grown by three tenths, in whole pixels as the other fonts are.
constexpr int kTitleScaleNumerator = 13;
constexpr int kTitleScaleDenominator = 10;

}  // namespace

QFont InspectorFonts::createTitleFont(const QFont& bold) {
  QFont title = bold;
  if (bold.pixelSize() > 0) {
    title.setPixelSize(bold.pixelSize() * kTitleScaleNumerator / kTitleScaleDenominator);
  } else {
    title.setPointSizeF(bold.pointSizeF() * kTitleScaleNumerator / kTitleScaleDenominator);
  }
  return title;
}

InspectorFonts InspectorFonts::current(const QWidget& widget) {
  const ui::Theme& theme = ui::currentTheme();
  InspectorFonts fonts;
  fonts.normal = theme.uiFont ? *theme.uiFont : widget.font();
  fonts.bold = theme.uiBoldFont ? *theme.uiBoldFont : widget.font();
  if (!theme.uiBoldFont) fonts.bold.setWeight(QFont::DemiBold);
  fonts.small = theme.uiSmallFont ? *theme.uiSmallFont : widget.font();
  fonts.title = createTitleFont(fonts.bold);
  fonts.section = fonts.bold;
  return fonts;
}

}  // namespace qv::app

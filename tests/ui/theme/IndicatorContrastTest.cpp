#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/theme/ReadableColour.h"
#include "ui/theme/Theme.h"
#include "ui/theme/TooltipWindow.h"

namespace qv::ui {
namespace {

// The strongest contrast of any pixel of the indicator's rectangle against the widget's background.
template <class Button>
double indicatorContrast(bool checked, QStyle::SubElement element) {
  Button button(QStringLiteral("Keep"));
  button.setPalette(themePalette(currentTheme()));
  button.setChecked(checked);
  button.resize(button.sizeHint());
  const QImage image = button.grab().toImage();
  QStyleOptionButton option;
  option.initFrom(&button);
  const QRect indicator = button.style()->subElementRect(element, &option, &button);
  const QColor background = button.palette().color(button.backgroundRole());
  double best = 1.0;
  const qreal ratio = image.devicePixelRatio();
  for (int y = static_cast<int>(indicator.top() * ratio);
       y < static_cast<int>((indicator.bottom() + 1) * ratio); ++y)
    for (int x = static_cast<int>(indicator.left() * ratio);
         x < static_cast<int>((indicator.right() + 1) * ratio); ++x)
      if (image.rect().contains(x, y))
        best = std::max(best, contrastRatio(image.pixelColor(x, y), background));
  return best;
}

// In the dark theme a check box's and a radio button's outline stands out from the window at least 3:1,
// checked or not, so that the user sees there is something to tick.
TEST(IndicatorContrastTest, DarkThemeCheckBoxesAndRadioButtonsAreVisible) {
  currentTheme().apply(true, 96);
  for (const bool checked : {false, true}) {
    EXPECT_GE(indicatorContrast<QCheckBox>(checked, QStyle::SE_CheckBoxIndicator), kIndicatorContrast)
        << checked;
    EXPECT_GE(indicatorContrast<QRadioButton>(checked, QStyle::SE_RadioButtonIndicator), kIndicatorContrast)
        << checked;
  }
  currentTheme().apply(false, 96);
}

}  // namespace
}  // namespace qv::ui

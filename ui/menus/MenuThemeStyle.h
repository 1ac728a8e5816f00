#pragma once
// The painter of menus in the dark theme: items, separators, check marks, shortcuts and submenu
// arrows in the theme's colours and fonts. Menus take it for as long as they are prepared.

#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace qv::ui {

class MenuThemeStyle : public QProxyStyle {
 public:
  MenuThemeStyle();

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                         const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

// One item's size and painting; public so that the menu bar's drop-downs paint the same way.
QSize measureMenuItem(const QStyleOptionMenuItem& item);
// `showAccelerators` false hides the mnemonic underlines (keyboard cues off).
void drawMenuItem(QPainter& painter, const QStyleOptionMenuItem& item, bool showAccelerators);

}  // namespace qv::ui

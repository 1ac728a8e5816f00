#pragma once
// The menu bar's look in both themes: the strip and its items in the theme's menu bar colours, and its
// drop-downs themed as every popup menu is (painted items in the dark theme) each time one opens.

#include <QProxyStyle>

class QMenuBar;

namespace qv::ui {

class MenuBarStyle : public QProxyStyle {
 public:
  MenuBarStyle();

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// Gives the bar the style and the theme's font, and prepares each drop-down for the current theme
// when it opens. Run once per bar; themeMenuBarFont again after the fonts changed.
void themeMenuBar(QMenuBar& bar);
void themeMenuBarFont(QMenuBar& bar);

}  // namespace qv::ui

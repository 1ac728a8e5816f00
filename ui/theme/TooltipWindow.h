#pragma once
// Tooltips, the same in every window: a tip appears once the pointer has rested 500 ms, a long tip
// wraps at 480 pixels, and tips take the theme's colours (Theme::apply hands them its palette). Qt
// makes the tip windows itself; the application's style shapes each one it polishes.

#include <QProxyStyle>

#include "ui/theme/ScrollBarGrooves.h"

class QLabel;

namespace qv::ui {

inline constexpr int kTooltipMaxWidth = 480;
inline constexpr int kTooltipInitialDelayMs = 500;

// The desktop's own style with the tooltip delay, watching the tip windows it polishes.
// The least contrast of a check box's or radio button's outline against its background.
inline constexpr double kIndicatorContrast = 3.0;

class TooltipStyle : public QProxyStyle {
 public:
  explicit TooltipStyle(const QString& baseStyleName);

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
  using QProxyStyle::polish;
  void polish(QWidget* widget) override;
  // In the dark theme check boxes and radio buttons are drawn in the theme's colours: the desktop
  // style's dark outline on a dark window is all but invisible.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  // In the dark theme the default push button carries a ring in the accent colour, so that Enter's
  // button stands out on the dark window.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  // A group box is four lines in the theme's border colour, the top one through the middle of its
  // caption, and the caption in the text colour, in both themes. A tall scroll bar is drawn once for its
  // look and copied after.
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  mutable ScrollBarGrooves grooves_;
};

// Gives a tip window its width: a tip wider than 480 pixels wraps at that width, except that a word
// longer than a line (a path) widens it rather than being cut.
void createTooltipWindow(QLabel& tip);

// Makes TooltipStyle the application's style, once; nothing without a QApplication.
void installTooltipStyle();

}  // namespace qv::ui

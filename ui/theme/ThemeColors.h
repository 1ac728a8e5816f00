#pragma once
// The 32 colour roles of the light and the dark theme, in their fixed order.

#include <QColor>

namespace qv::ui {

struct ThemeColors {
  bool dark = false;
  QColor window;
  QColor panel;
  QColor input;
  QColor text;
  QColor textMuted;
  QColor textDisabled;
  QColor border;
  QColor hover;
  QColor pressed;
  QColor selection;
  QColor selectionText;
  QColor accent;
  QColor onAccent;
  QColor success;
  QColor warning;
  QColor error;
  QColor menuBar;
  QColor menu;
  QColor menuHot;
  QColor toolbar;
  QColor tabStrip;
  QColor tabActive;
  QColor tabHover;
  QColor header;
  QColor headerHot;
  QColor headerPressed;
  QColor headerText;
  QColor textSubtle;
  QColor headerBorder;
  QColor headerGlyph;
  QColor list;
  QColor listText;
};

inline constexpr int kThemeColorRoleCount = 32;

ThemeColors buildThemeColors(bool dark);

// Role by its place in the record (0 window … 31 listText), for tables that walk every role.
const QColor& themeColorRole(const ThemeColors& colors, int role);

}  // namespace qv::ui

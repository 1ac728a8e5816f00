#pragma once
// The one light or dark theme of all the chrome's painting: colour roles, the dpi every pixel size
// is scaled by, four brushes, six fonts, and the windows whose palette follows a switch. The main
// frame calls apply(); everything else only reads the record.

#include <QBrush>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/theme/ThemeColors.h"

class QPainter;

namespace qv::ui {

enum class Surface : std::uint8_t { Window = 0, Input = 1 };

// A font the theme owns and hands out; null until the first apply. Holders keep a handle valid, but
// must fetch the theme's member again after apply to see the new font.
using ThemeFont = std::shared_ptr<const QFont>;

class Theme : public ThemeColors {
 public:
  Theme();
  ~Theme();
  Theme(const Theme&) = delete;
  Theme& operator=(const Theme&) = delete;

  void apply(bool dark, std::uint32_t dpi);

  // Sets the painter's pen to `text` and its background to `window` or `input`; returns that brush.
  const QBrush& prepareDc(QPainter& painter, Surface surface) const;

  // Gives the window the dark palette while the theme is dark (its native one otherwise) and keeps it
  // in the list that apply() re-themes.
  void registerThemedWindow(QWidget* window);

  void deleteBrushes();
  void deleteFonts();
  // Builds the six fonts for `dpi`; the caller has released the previous ones.
  void createFonts();

  // A size given at 96 dpi in pixels of this theme's dpi; a line of 1 or 2 px stays at least that.
  int scale(int pixelsAt96) const;

  std::uint32_t dpi = 96;
  std::uint32_t fontDpi = 0;

  QBrush windowBrush;
  QBrush panelBrush;
  QBrush inputBrush;
  QBrush menuBrush;

  ThemeFont uiFont;
  ThemeFont uiBoldFont;
  ThemeFont uiSmallFont;
  ThemeFont iconFont;
  ThemeFont iconFontSmall;
  ThemeFont monoFont;
  bool hasIconFont = false;

  std::vector<QPointer<QWidget>> themedWindows;
};

Theme& currentTheme();

// The palette a themed window takes in the dark theme (the stand-in for the dark system style).
QPalette themePalette(const ThemeColors& colors);

}  // namespace qv::ui

/*
 * Pins down the theme record: its colours in light and dark, its fonts and brushes, its dpi
 * scaling and the windows that follow it. Most tests build their own Theme and call apply(dark,
 * dpi), which fills in what a new record lacks, and then read the public fields. The last tests
 * cover two neighbours, the dark or light answer drawn from the application palette and the colour
 * table used by views. Only the application palette is changed globally here, and its test puts it
 * back.
 */
#include "ui/theme/Theme.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "ui/theme/SystemTheme.h"
#include "ui/theme/ThemeColors.h"
#include "ui/theme/ViewPalette.h"

namespace qv::ui {
namespace {

TEST(ThemeColorsTest, RolesOfBothThemes) {
  struct Case {
    int role;
    QRgb light;
    QRgb dark;
  };
  const Case cases[] = {
      {0, 0xFAFAFA, 0x252526},  {3, 0x1F2328, 0xE6E6E6},  {11, 0x0969DA, 0x3B8EEA}, {12, 0xFFFFFF, 0xFFFFFF},
      {13, 0x1A7F37, 0x3FB950}, {20, 0xE9EBEE, 0x252526}, {21, 0xFFFFFF, 0x37373C}, {27, 0x656D76, 0xB4B4B8},
      {29, 0x57606A, 0xC8C8CC}, {31, 0x1F2328, 0xE6E6E6},
  };
  const ThemeColors light = buildThemeColors(false);
  const ThemeColors dark = buildThemeColors(true);
  EXPECT_FALSE(light.dark);
  EXPECT_TRUE(dark.dark);
  for (const Case& c : cases) {
    // The mask drops the alpha byte that rgb() sets, so the table can hold plain RRGGBB values.
    EXPECT_EQ(themeColorRole(light, c.role).rgb() & 0xFFFFFF, c.light) << "role " << c.role;
    EXPECT_EQ(themeColorRole(dark, c.role).rgb() & 0xFFFFFF, c.dark) << "role " << c.role;
  }
  for (const ThemeColors* colors : {&light, &dark}) {
    // Both themes must keep the window and list backgrounds equal, and each role must be fully
    // opaque.
    EXPECT_EQ(colors->window, colors->list);
    for (int role = 0; role < kThemeColorRoleCount; ++role)
      EXPECT_EQ(themeColorRole(*colors, role).alpha(), 255);
  }
}

TEST(ThemeTest, BeforeApplyLightWithoutBrushesOrFonts) {
  Theme theme;
  EXPECT_FALSE(theme.dark);
  EXPECT_EQ(theme.window, buildThemeColors(false).window);
  EXPECT_EQ(theme.dpi, 96u);
  EXPECT_EQ(theme.fontDpi, 0u);
  EXPECT_FALSE(theme.uiFont);
  EXPECT_FALSE(theme.monoFont);
  QPixmap pixmap(4, 4);
  QPainter painter(&pixmap);
  // A record that was never applied has default brushes, and painting with it must still work.
  EXPECT_EQ(theme.prepareDc(painter, Surface::Window).style(), Qt::NoBrush);
}

TEST(ThemeTest, DarkAtZeroDpiIsDarkAt96) {
  Theme theme;
  // A dpi of zero counts as 96, both for the layout and for the fonts.
  theme.apply(true, 0);
  EXPECT_TRUE(theme.dark);
  EXPECT_EQ(theme.dpi, 96u);
  EXPECT_EQ(theme.fontDpi, 96u);
  EXPECT_EQ(theme.accent.rgb() & 0xFFFFFF, 0x3B8EEAu);
  EXPECT_EQ(theme.windowBrush.color(), theme.window);
  EXPECT_EQ(theme.menuBrush.color(), theme.menu);
  ASSERT_TRUE(theme.uiFont && theme.uiBoldFont && theme.uiSmallFont && theme.iconFont &&
              theme.iconFontSmall && theme.monoFont);
  EXPECT_GT(theme.uiBoldFont->weight(), theme.uiFont->weight());
  // Integer division rounds down here, so the theme has to round the same way.
  EXPECT_EQ(theme.uiSmallFont->pixelSize(), theme.uiFont->pixelSize() * 9 / 10);
  EXPECT_EQ(theme.monoFont->pixelSize(), 12);  // 9 pt at 96 dpi
}

TEST(ThemeTest, ThemeSwitchKeepsFontsAndDpiChangeReplacesThem) {
  Theme theme;
  theme.apply(false, 96);
  // ThemeFont compares by identity here: an unchanged handle shows that the switch kept the font
  // instead of building an equal one.
  const ThemeFont ui = theme.uiFont;
  const ThemeFont mono = theme.monoFont;
  theme.apply(true, 96);
  EXPECT_EQ(theme.uiFont, ui);
  EXPECT_EQ(theme.monoFont, mono);
  EXPECT_EQ(theme.windowBrush.color(), buildThemeColors(true).window);

  theme.apply(true, 192);
  EXPECT_NE(theme.uiFont, ui);
  EXPECT_EQ(theme.fontDpi, 192u);
  // 9 pt at 192 dpi is 9 * 192 / 72 = 24 px, twice the size at 96 dpi.
  EXPECT_EQ(theme.monoFont->pixelSize(), 24);
  EXPECT_EQ(theme.scale(10), 20);
}

TEST(ThemeTest, ScaleKeepsThinLines) {
  Theme theme;
  theme.apply(false, 72);
  // At 72 dpi the factor is 0.75. One pixel must not shrink to nothing, 1.5 becomes 2, and 8
  // becomes exactly 6.
  EXPECT_EQ(theme.scale(1), 1);
  EXPECT_EQ(theme.scale(2), 2);
  EXPECT_EQ(theme.scale(8), 6);
}

TEST(ThemeTest, ThemedWindowsFollowAndDestroyedOnesAreDropped) {
  Theme theme;
  theme.apply(true, 96);
  auto kept = std::make_unique<QWidget>();
  auto destroyed = std::make_unique<QWidget>();
  theme.registerThemedWindow(kept.get());
  theme.registerThemedWindow(destroyed.get());
  theme.registerThemedWindow(kept.get());
  theme.registerThemedWindow(nullptr);
  // Registering a window twice gives two entries, while null is ignored: kept, destroyed, kept.
  ASSERT_EQ(theme.themedWindows.size(), 3u);
  // Registration colours the window at once, without waiting for the next apply().
  EXPECT_EQ(kept->palette().color(QPalette::Window), theme.window);

  // The list does not own its windows. Deleting one leaves an entry that the next apply() removes,
  // so the two entries for the kept window remain.
  destroyed.reset();
  theme.apply(false, 96);
  ASSERT_EQ(theme.themedWindows.size(), 2u);
  EXPECT_EQ(theme.themedWindows[0].data(), kept.get());
  EXPECT_NE(kept->palette().color(QPalette::Window), buildThemeColors(true).window);
}

TEST(ThemeTest, PrepareDcPicksSurface) {
  Theme theme;
  theme.apply(true, 96);
  QPixmap pixmap(4, 4);
  QPainter painter(&pixmap);
  EXPECT_EQ(theme.prepareDc(painter, Surface::Input).color(), theme.input);
  // prepareDc also sets the painter's background and pen, besides returning the brush.
  EXPECT_EQ(painter.background().color(), theme.input);
  EXPECT_EQ(theme.prepareDc(painter, Surface::Window).color(), theme.window);
  EXPECT_EQ(painter.pen().color(), theme.text);
}

TEST(ThemeTest, CurrentThemeIsOneRecord) {
  EXPECT_EQ(&currentTheme(), &currentTheme());
}

TEST(SystemThemeTest, FollowsTheApplicationPalette) {
  // The palette belongs to the whole application, so it is saved here and restored at the end for
  // the tests that follow.
  const QPalette saved = QGuiApplication::palette();
  QGuiApplication::setPalette(themePalette(buildThemeColors(true)));
  EXPECT_TRUE(systemAppsUseDarkTheme());
  QPalette light = saved;
  // Window and text are both set, because the saved palette may itself be dark.
  light.setColor(QPalette::Window, Qt::white);
  light.setColor(QPalette::WindowText, Qt::black);
  QGuiApplication::setPalette(light);
  EXPECT_FALSE(systemAppsUseDarkTheme());
  QGuiApplication::setPalette(saved);
}

TEST(ViewPaletteTest, EntriesOfBothThemes) {
  struct Case {
    int entry;
    bool dark;
    float r, g, b, a;
  };
  const Case cases[] = {
      {0, false, 1, 1, 1, 1},
      {0, true, 0x1E / 255.f, 0x1E / 255.f, 0x1E / 255.f, 1},
      {6, false, 0x09 / 255.f, 0x69 / 255.f, 0xDA / 255.f, 0.25f},
      {7, false, 0, 0, 0, 0.045f},
      {13, true, 0x3C / 255.f, 0x3C / 255.f, 0x3C / 255.f, 0.92f},
      {16, false, 0xBF / 255.f, 0x87 / 255.f, 0, 1},
      {17 + 7, true, 0xCC / 255.f, 0xA7 / 255.f, 0, 1},
      {17 + 15, false, 0x82 / 255.f, 0x50 / 255.f, 0xDF / 255.f, 1},
      {33, true, 0, 0, 0, 0},
      {33, false, 0, 0, 0, 0},
  };
  ViewPalette light;
  ViewPalette dark;
  lightViewPalette(light);
  darkViewPalette(dark);
  EXPECT_EQ(light.dark, 0);
  EXPECT_EQ(dark.dark, 1);
  for (const Case& c : cases) {
    // Each row is looked up in the palette its dark flag names, and components are fractions of
    // 255.
    const ViewColor& got = (c.dark ? dark : light).colors[c.entry];
    EXPECT_FLOAT_EQ(got.r, c.r) << "entry " << c.entry << " dark " << c.dark;
    EXPECT_FLOAT_EQ(got.g, c.g) << "entry " << c.entry << " dark " << c.dark;
    EXPECT_FLOAT_EQ(got.b, c.b) << "entry " << c.entry << " dark " << c.dark;
    EXPECT_FLOAT_EQ(got.a, c.a) << "entry " << c.entry << " dark " << c.dark;
  }
  EXPECT_EQ(dark.token(7).a, 1.0f);
}

TEST(ViewPaletteTest, RefillingReplacesEveryEntry) {
  ViewPalette palette;
  darkViewPalette(palette);
  // Spoils one entry, so that a fill which skipped it would leave 0x123456 behind and differ from
  // the fresh palette.
  setTokenColor(palette, 3, 0x123456);
  lightViewPalette(palette);
  ViewPalette fresh;
  lightViewPalette(fresh);
  for (int i = 0; i < kViewPaletteEntries; ++i)
    EXPECT_EQ(toQColor(palette.colors[i]), toQColor(fresh.colors[i])) << i;
}

}  // namespace
}  // namespace qv::ui

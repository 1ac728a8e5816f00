/*
 * Fills one shared record with the colours, brushes and fonts of a theme and hands its palette to
 * the tooltips and the registered windows. Each apply() rebuilds colours and brushes, but fonts
 * only when the dpi differs from the one they were built for. Registered windows are held by
 * guarded pointers, so a destroyed one drops out at the next apply(). Registering a window also
 * styles it at once with the theme as it stands.
 */
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QToolTip>

#include <algorithm>

#include "ui/base/DpiScale.h"
#include "ui/fonts/SystemFonts.h"
#include "ui/theme/TextRole.h"
#include "ui/theme/TooltipWindow.h"

namespace qv::ui {
namespace {

constexpr std::uint32_t kDefaultDpi = 96;

void applyWindowStyle(QWidget& window, const ThemeColors& colors) {
  // An empty QPalette sets no colour of its own, so in the light theme the window goes back to the
  // palette it inherits. The text roles come second, because this call also replaces the role
  // colour the window itself may carry.
  window.setPalette(colors.dark ? themePalette(colors) : QPalette());
  refreshTextRoles(window);
}

}  // namespace

Theme::Theme() : ThemeColors(buildThemeColors(false)) {}

Theme::~Theme() {
  deleteBrushes();
  deleteFonts();
}

void Theme::apply(bool darkTheme, std::uint32_t newDpi) {
  deleteBrushes();
  // Assigns the base part alone: fonts, fontDpi and the window list keep their values.
  static_cast<ThemeColors&>(*this) = buildThemeColors(darkTheme);
  dpi = newDpi == 0 ? kDefaultDpi : newDpi;
  windowBrush = QBrush(window);
  panelBrush = QBrush(panel);
  inputBrush = QBrush(input);
  menuBrush = QBrush(menu);
  // A switch of light and dark alone keeps the fonts: they depend only on the dpi.
  if (dpi != fontDpi) {
    // deleteFonts() sets fontDpi to 0, so the new value must be stored last. The first apply()
    // always comes through here, since dpi is at least 1 by now and fontDpi starts at 0.
    deleteFonts();
    createFonts();
    fontDpi = dpi;
  }
  // Tooltips are windows of their own: they take the theme's palette here, once for every one. The
  // style that times and wraps them comes first: setting a style resets the tooltip palette.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    installTooltipStyle();
    QToolTip::setPalette(darkTheme ? themePalette(*this) : QApplication::palette());
  }
  // Must come before the loop, which dereferences each pointer without a test.
  std::erase_if(themedWindows, [](const QPointer<QWidget>& w) { return w.isNull(); });
  for (const QPointer<QWidget>& w : themedWindows) applyWindowStyle(*w, *this);
}

const QBrush& Theme::prepareDc(QPainter& painter, Surface surface) const {
  painter.setPen(text);
  const QBrush& brush = surface == Surface::Input ? inputBrush : windowBrush;
  painter.setBackground(QBrush(surface == Surface::Input ? input : window));
  return brush;
}

void Theme::registerThemedWindow(QWidget* w) {
  if (w == nullptr) return;
  applyWindowStyle(*w, *this);
  themedWindows.emplace_back(w);
}

void Theme::deleteBrushes() {
  windowBrush = QBrush();
  panelBrush = QBrush();
  inputBrush = QBrush();
  menuBrush = QBrush();
}

void Theme::deleteFonts() {
  uiFont.reset();
  uiBoldFont.reset();
  uiSmallFont.reset();
  iconFont.reset();
  iconFontSmall.reset();
  monoFont.reset();
  fontDpi = 0;
}

void Theme::createFonts() {
  const QFont message = createMessageFont(dpi, 1.0);
  uiFont = std::make_shared<const QFont>(message);
  QFont bold = message;
  bold.setWeight(QFont::DemiBold);
  uiBoldFont = std::make_shared<const QFont>(bold);
  QFont small = message;
  // Integer arithmetic rounds down: a 15 px message font gives 135 / 10 = 13 px.
  small.setPixelSize(message.pixelSize() * 9 / 10);
  uiSmallFont = std::make_shared<const QFont>(small);

  const IconFonts icons = createIconFonts(dpi);
  hasIconFont = icons.found;
  // Without an icon font both icon members hold the message font, so they are not null;
  // hasIconFont tells the two cases apart.
  iconFont = std::make_shared<const QFont>(icons.found ? icons.regular : message);
  iconFontSmall = std::make_shared<const QFont>(icons.found ? icons.small : message);
  monoFont = std::make_shared<const QFont>(createMonoFont(dpi));
}

int Theme::scale(int pixelsAt96) const {
  return scalePixels(pixelsAt96, dpi);
}

Theme& currentTheme() {
  static Theme theme;
  return theme;
}

QPalette themePalette(const ThemeColors& c) {
  QPalette p;
  p.setColor(QPalette::Window, c.window);
  p.setColor(QPalette::WindowText, c.text);
  p.setColor(QPalette::Base, c.input);
  p.setColor(QPalette::AlternateBase, c.panel);
  p.setColor(QPalette::Text, c.text);
  p.setColor(QPalette::Button, c.panel);
  p.setColor(QPalette::ButtonText, c.text);
  p.setColor(QPalette::Highlight, c.selection);
  p.setColor(QPalette::HighlightedText, c.selectionText);
  p.setColor(QPalette::Link, c.accent);
  p.setColor(QPalette::ToolTipBase, c.panel);
  p.setColor(QPalette::ToolTipText, c.text);
  p.setColor(QPalette::PlaceholderText, c.textMuted);
  p.setColor(QPalette::Mid, c.border);
  p.setColor(QPalette::Dark, c.border);
  p.setColor(QPalette::Light, c.hover);
  p.setColor(QPalette::Midlight, c.hover);
  // Must come after the calls above: setColor() without a group writes the Disabled group too and
  // would overwrite these.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, c.textDisabled);
  return p;
}

}  // namespace qv::ui

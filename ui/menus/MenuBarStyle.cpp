/*
 * Paints a menu bar's strip and items in the current theme's colours and ties its drop-downs to
 * the popup menu theming. themeMenuBar installs one style object shared by the bars, sets the font
 * and connects to each drop-down's aboutToShow. The painting code asks currentTheme() on every
 * call, so a theme switch needs a repaint but no new style. Elements not handled here go on to
 * QProxyStyle.
 */
#include "ui/menus/MenuBarStyle.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionMenuItem>

#include "ui/fonts/PaintHelpers.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// QWidget::setStyle takes no ownership, so the application object owns the style. The QPointer
// turns null once the application has deleted it, and a later call then builds a new one instead
// of returning a dangling reference.
MenuBarStyle& sharedBarStyle() {
  static QPointer<MenuBarStyle> style;
  if (style.isNull()) {
    style = new MenuBarStyle;
    style->setParent(QCoreApplication::instance());  // gone with the application
  }
  return *style;
}

void drawBarItem(QPainter& painter, const QStyleOptionMenuItem& item, bool showMnemonics) {
  const Theme& theme = currentTheme();
  const bool enabled = (item.state & QStyle::State_Enabled) != 0;
  const bool hot = (item.state & (QStyle::State_Selected | QStyle::State_Sunken)) != 0;
  // Both conditions count: a disabled item under the mouse keeps the plain bar colour.
  fillSolidRect(painter, item.rect, hot && enabled ? theme.menuHot : theme.menuBar);
  if (item.text.isEmpty()) return;
  painter.setFont(theme.uiFont ? *theme.uiFont : item.font);
  painter.setPen(enabled ? theme.text : theme.textDisabled);
  painter.drawText(
      item.rect,
      Qt::AlignCenter | Qt::TextSingleLine | (showMnemonics ? Qt::TextShowMnemonic : Qt::TextHideMnemonic),
      item.text);
}

}  // namespace

MenuBarStyle::MenuBarStyle() = default;

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  if (element == CE_MenuBarEmptyArea) {
    fillSolidRect(*painter, option->rect, currentTheme().menuBar);
    return;
  }
  if (element == CE_MenuBarItem) {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
      // drawBarItem changes the font and the pen; without the save and restore they would leak
      // into whatever is painted next with this painter.
      painter->save();
      drawBarItem(*painter, *item, proxy()->styleHint(SH_UnderlineShortcut, option, widget) != 0);
      painter->restore();
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void MenuBarStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  if (element == PE_PanelMenuBar) {
    fillSolidRect(*painter, option->rect, currentTheme().menuBar);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void themeMenuBar(QMenuBar& bar) {
  bar.setStyle(&sharedBarStyle());
  themeMenuBarFont(bar);
  // Drop-downs are connected if they are in the bar at this moment; a second call would connect
  // each of them again.
  for (QAction* action : bar.actions()) {
    QMenu* popup = action->menu();
    if (popup == nullptr) continue;
    // Dark: painted items; light: back to the desktop's look. The data stays with the menu between
    // openings, so a drop-down prepared in the dark theme turns native again after a switch.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup] { prepareMenuForTheme(popup); });
  }
}

void themeMenuBarFont(QMenuBar& bar) {
  const Theme& theme = currentTheme();
  if (theme.uiFont) bar.setFont(*theme.uiFont);
  bar.update();
}

}  // namespace qv::ui

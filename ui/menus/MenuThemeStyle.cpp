/*
 * Measures and paints popup menu items in the theme's colours, replacing the base style for items,
 * empty areas, the panel and the frame. Qt first asks sizeFromContents for each item's size and
 * later calls drawControl with a rectangle based on it, so measureMenuItem and drawMenuItem must
 * reserve the same columns and gaps. Both split the item's string through itemDataOf and use the
 * same font. Colours and scaling are read from currentTheme() on each call; no state is kept
 * between calls.
 */
#include "ui/menus/MenuThemeStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

#include "ui/base/QtText.h"
#include "ui/fonts/PaintHelpers.h"
#include "ui/icons/Glyph.h"
#include "ui/menus/MenuItemData.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Sizes before scaling: each goes through theme.scale() where it is used. A change to a column or
// gap affects measuring and painting together.
constexpr int kCheckColumn = 28;
constexpr int kSubmenuColumn = 24;
constexpr int kBitmapGap = 6;
constexpr int kShortcutGap = 28;
constexpr int kSeparatorHeight = 7;
constexpr int kSeparatorInset = 8;
constexpr int kMinItemHeight = 24;
constexpr int kItemTextPadding = 10;
constexpr int kBitmapSize = 16;

bool itemDisabled(const QStyleOption& option) {
  return !(option.state & QStyle::State_Enabled);
}

// Measuring and painting both take their font here; two different fonts would make texts overrun
// the width reserved for them.
QFont itemFont() {
  const Theme& theme = currentTheme();
  return theme.uiFont ? *theme.uiFont : QFont();
}

MenuItemData itemDataOf(const QStyleOptionMenuItem& item) {
  MenuItemData data = splitMenuItemText(fromQString(item.text));
  data.separator = item.menuItemType == QStyleOptionMenuItem::Separator;
  data.hasSubmenu = item.menuItemType == QStyleOptionMenuItem::SubMenu;
  data.bitmap = item.icon;
  return data;
}

}  // namespace

QSize measureMenuItem(const QStyleOptionMenuItem& item) {
  const Theme& theme = currentTheme();
  const MenuItemData data = itemDataOf(item);
  // Width 1 keeps a separator from widening the menu; the items with text decide the width.
  if (data.separator) return QSize(1, theme.scale(kSeparatorHeight));
  const QFontMetrics fm(itemFont());
  // Example with unscaled sizes: a text 80 wide and a shortcut 40 wide give 28 + 80 + 24 + 28 + 40
  // = 200. An icon adds 6 + 16, making 222.
  int width =
      theme.scale(kCheckColumn) + fm.horizontalAdvance(toQString(data.text)) + theme.scale(kSubmenuColumn);
  if (!data.bitmap.isNull()) width += theme.scale(kBitmapGap) + theme.scale(kBitmapSize);
  if (!data.shortcut.empty())
    width += theme.scale(kShortcutGap) + fm.horizontalAdvance(toQString(data.shortcut));
  // The font can raise the row above the minimum: a font height of 16 gives 26, one of 12 stays at
  // 24.
  const int height = std::max(theme.scale(kMinItemHeight), fm.height() + theme.scale(kItemTextPadding));
  return QSize(width, height);
}

void drawMenuItem(QPainter& painter, const QStyleOptionMenuItem& item, bool showAccelerators) {
  const Theme& theme = currentTheme();
  const QRect r = item.rect;
  const bool disabled = itemDisabled(item);
  // A disabled item under the mouse is not highlighted: it cannot be chosen.
  const bool hot = (item.state & QStyle::State_Selected) && !disabled;
  // The background is filled before the early return, so empty areas and margins get the menu
  // colour too.
  fillSolidRect(painter, r, hot ? theme.menuHot : theme.menu);
  if (item.menuItemType == QStyleOptionMenuItem::EmptyArea ||
      item.menuItemType == QStyleOptionMenuItem::Margin)
    return;
  const MenuItemData data = itemDataOf(item);
  if (data.separator) {
    // The line sits at mid-height. QRect built from two points includes both corners, hence the
    // -1: a thickness of 1 makes top and bottom the same row. The max keeps the line visible
    // should the scaled thickness come out as 0.
    const int y = r.top() + r.height() / 2;
    fillSolidRect(
        painter,
        QRect(QPoint(r.left() + theme.scale(kSeparatorInset), y),
              QPoint(r.right() - theme.scale(kSeparatorInset), y + std::max(1, theme.scale(1)) - 1)),
        theme.border);
    return;
  }
  const QColor color = disabled ? theme.textDisabled : theme.text;
  const int checkWidth = theme.scale(kCheckColumn);
  if (item.checkType != QStyleOptionMenuItem::NotCheckable && item.checked)
    drawGlyph(painter, QRect(r.left(), r.top(), checkWidth, r.height()), kGlyphCheck, color);

  // The check column is reserved for every item, checkable or not, so that texts and icons line up
  // down the menu.
  int contentLeft = r.left() + checkWidth;
  if (!data.bitmap.isNull()) {
    const int side = theme.scale(kBitmapSize);
    const QPixmap pixmap = data.bitmap.pixmap(side, side, disabled ? QIcon::Disabled : QIcon::Normal);
    painter.drawPixmap(contentLeft, r.top() + (r.height() - side) / 2, pixmap);
    contentLeft += side + theme.scale(kBitmapGap);
  }
  // Text and shortcut share this rectangle, one aligned left and the other right. For the item 200
  // wide at x 0 it runs from 28 to 175, which is 148 pixels: 80 for the text, the gap of 28 and 40
  // for the shortcut.
  const QRect textRect(QPoint(contentLeft, r.top()),
                       QPoint(r.right() - theme.scale(kSubmenuColumn), r.bottom()));
  painter.setFont(itemFont());
  painter.setPen(color);
  const int mnemonicFlag = showAccelerators ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | mnemonicFlag,
                   toQString(data.text));
  if (!data.shortcut.empty()) {
    painter.setPen(disabled ? theme.textDisabled : theme.textMuted);
    painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     toQString(data.shortcut));
  }
  if (data.hasSubmenu) {
    const int column = theme.scale(kSubmenuColumn);
    // QRect::right() is the last pixel inside the rectangle, hence the +1: with right at 199 and a
    // column of 24 the arrow's area is 176 to 199, directly after the text rectangle.
    drawGlyph(painter, QRect(r.right() - column + 1, r.top(), column, r.height()), kGlyphChevronRight, color);
  }
}

MenuThemeStyle::MenuThemeStyle() = default;

QSize MenuThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                       const QSize& contentsSize, const QWidget* widget) const {
  if (type == CT_MenuItem) {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
      return measureMenuItem(*item);
  }
  return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

void MenuThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  if (element == CE_MenuItem || element == CE_MenuEmptyArea) {
    if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
      painter->save();
      drawMenuItem(*painter, *item, proxy()->styleHint(SH_UnderlineShortcut, option, widget) != 0);
      painter->restore();
      return;
    }
    // An option of another type carries no item data, so just the background is painted.
    fillSolidRect(*painter, option->rect, currentTheme().menu);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void MenuThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  const Theme& theme = currentTheme();
  if (element == PE_PanelMenu) {
    fillSolidRect(*painter, option->rect, theme.menu);
    return;
  }
  if (element == PE_FrameMenu) {
    painter->save();
    painter->setPen(theme.border);
    painter->setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size;
    // shrinking it by 1 keeps them inside the menu.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int MenuThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  // Matches the one-pixel frame drawn for PE_FrameMenu, so the items do not cover it.
  if (metric == PM_MenuPanelWidth) return 1;
  if (metric == PM_MenuHMargin || metric == PM_MenuVMargin) return currentTheme().scale(2);
  return QProxyStyle::pixelMetric(metric, option, widget);
}

}  // namespace qv::ui

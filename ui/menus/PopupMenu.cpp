/*
 * Shows popup menus, reports the chosen command and switches menus between the desktop's look and
 * the themed one. trackPopupMenu prepares a menu in the dark theme, runs it and releases it
 * afterwards; menu bar drop-downs call prepareMenuForTheme on opening instead. Both paths share
 * one state: the style object, the command ranges that keep a menu native, and the menus found to
 * hold such a command. Ranges must be registered before a menu is prepared to have an effect on
 * it.
 */
#include "ui/menus/PopupMenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/menus/MenuThemeStyle.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Both ends belong to the range.
constexpr std::pair<int, int> kShellCommandRange{4096, 32767};

// Window thread only.
struct MenuThemeState {
  // Menus that prepareMenuForTheme left unthemed. The QPointers turn null when a menu is deleted,
  // and the lookups below drop those entries.
  std::vector<QPointer<QMenu>> nativeMenus;
  std::vector<std::pair<int, int>> nativeCommandRanges;
  QPointer<MenuThemeStyle> style;  // a child of the application, gone with it
};

MenuThemeState& menuThemeState() {
  static MenuThemeState state;
  return state;
}

MenuThemeStyle& themedStyle() {
  MenuThemeState& state = menuThemeState();
  if (state.style.isNull()) {
    state.style = new MenuThemeStyle;
    state.style->setParent(QCoreApplication::instance());
  }
  return *state.style;
}

bool isNativeMenu(const QMenu* menu) {
  auto& native = menuThemeState().nativeMenus;
  std::erase_if(native, [](const QPointer<QMenu>& m) { return m.isNull(); });
  return std::any_of(native.begin(), native.end(), [menu](const QPointer<QMenu>& m) { return m == menu; });
}

void forgetNative(const QMenu* menu) {
  std::erase_if(menuThemeState().nativeMenus,
                [menu](const QPointer<QMenu>& m) { return m.isNull() || m == menu; });
}

void restoreNativeLook(QMenu& menu) {
  // The style pointer marks a themed menu: one that was never themed, or has another style, keeps
  // its style and palette.
  if (menu.style() != &themedStyle()) return;
  menu.setStyle(nullptr);
  menu.setPalette(QPalette());
  // Clearing the attribute makes the menu count as having no palette of its own.
  menu.setAttribute(Qt::WA_SetPalette, false);
}

void applyThemedLook(QMenu& menu) {
  menu.setStyle(&themedStyle());
  QPalette palette = themePalette(currentTheme());
  palette.setColor(QPalette::Window, currentTheme().menu);
  menu.setPalette(palette);
}

std::vector<QMenu*> submenusOf(const QMenu& menu) {
  std::vector<QMenu*> result;
  // A menu listed as its own submenu is left out, as the recursive callers would never end.
  for (QAction* action : menu.actions())
    if (QMenu* sub = action->menu(); sub != nullptr && sub != &menu) result.push_back(sub);
  return result;
}

}  // namespace

int trackPopupMenu(QMenu& menu, std::uint32_t flags, int x, int y, QWidget* owner) {
  const QPointer<QWidget> guardedOwner(owner);
  // Read once, so that prepare and release stay paired even if the theme changes while the menu is
  // open.
  const bool dark = currentTheme().dark;
  if (dark) prepareMenuForTheme(&menu);
  QPoint at(x, y);
  // Asked after the preparation, because the themed style measures items differently. With right
  // alignment, x 500 and a width of 200 open the menu at 300.
  const QSize size = menu.sizeHint();
  if ((flags & kTrackRightAlign) != 0) at.rx() -= size.width();
  if ((flags & kTrackBottomAlign) != 0) at.ry() -= size.height();
  // exec blocks until the menu closes and returns null when it is dismissed, which menuCommandOf
  // turns into 0.
  const int command = menuCommandOf(menu.exec(at));
  if (dark) releaseMenuTheme(&menu);
  // The owner may have gone while the menu was open: the command then has nowhere to go.
  if ((flags & kTrackReturnCommand) == 0 && command != 0 && !guardedOwner.isNull()) {
    CommandEvent event(command);
    QCoreApplication::sendEvent(guardedOwner.data(), &event);
  }
  return command;
}

QAction* addMenuCommand(QMenu& menu, int command, std::u16string_view text) {
  QAction* action = menu.addAction(toQString(text));
  action->setData(command);
  return action;
}

int menuCommandOf(const QAction* action) {
  if (action == nullptr) return 0;
  bool ok = false;
  const int command = action->data().toInt(&ok);
  return ok ? command : 0;
}

bool isEnabledMenuCommand(const QMenu& menu, int command) {
  const QList<QAction*> items = menu.actions();
  return std::any_of(items.begin(), items.end(), [command](const QAction* action) {
    if (!action->isEnabled()) return false;
    // An item of an enabled submenu counts as the menu's own.
    if (const QMenu* submenu = action->menu()) return isEnabledMenuCommand(*submenu, command);
    return menuCommandOf(action) == command;
  });
}

QPoint listContextMenuPoint(const QContextMenuEvent& event, const QAbstractItemView& list,
                            const QModelIndex& anchor) {
  if (event.reason() != QContextMenuEvent::Keyboard) return event.globalPos();
  const QRect row = anchor.isValid() ? list.visualRect(anchor) : QRect();
  // visualRect is in viewport coordinates, so the viewport and not the list does the mapping. A
  // row without a valid rectangle falls back to the viewport's corner.
  return list.viewport()->mapToGlobal(row.isValid() ? row.topLeft() : QPoint(0, 0));
}

std::u16string escapeMenuText(std::u16string_view text) {
  std::u16string escaped;
  escaped.reserve(text.size());
  for (char16_t c : text) {
    escaped.push_back(c);
    // "R&D" becomes "R&&D", which a menu shows as "R&D".
    if (c == u'&') escaped.push_back(u'&');
  }
  return escaped;
}

void keepShellMenuNative() {
  auto& ranges = menuThemeState().nativeCommandRanges;
  // Repeated calls leave a single entry.
  if (std::find(ranges.begin(), ranges.end(), kShellCommandRange) == ranges.end())
    ranges.push_back(kShellCommandRange);
}

bool menuHoldsNativeCommand(const QMenu& menu) {
  const auto& ranges = menuThemeState().nativeCommandRanges;
  for (const QAction* action : menu.actions()) {
    if (action->menu() != nullptr || action->isSeparator()) continue;
    // An item without a numeric id yields 0, which lies below the registered range.
    const int command = menuCommandOf(action);
    for (const auto& [first, last] : ranges)
      if (command >= first && command <= last) return true;
  }
  return false;
}

void prepareMenuForTheme(QMenu* menu) {
  // Once listed as native, a menu is skipped with its submenus until releaseMenuTheme forgets it;
  // its commands are not examined again before that.
  if (menu == nullptr || isNativeMenu(menu)) return;
  if (currentTheme().dark) {
    if (menuHoldsNativeCommand(*menu)) {
      menuThemeState().nativeMenus.emplace_back(menu);
      return;
    }
    applyThemedLook(*menu);
  } else {
    restoreNativeLook(*menu);
  }
  // Each submenu is judged by its own items, so a native submenu can hang under a themed menu.
  for (QMenu* sub : submenusOf(*menu)) prepareMenuForTheme(sub);
}

void releaseMenuTheme(QMenu* menu) {
  if (menu == nullptr) return;
  for (QMenu* sub : submenusOf(*menu)) releaseMenuTheme(sub);
  restoreNativeLook(*menu);
  // Dropping the native mark lets the next preparation decide afresh from the commands the menu
  // then holds.
  forgetNative(menu);
}

}  // namespace qv::ui

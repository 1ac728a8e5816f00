#pragma once
// Every context and drop-down menu is shown through trackPopupMenu. In the light theme a menu keeps
// the desktop's look; in the dark theme its items are painted in the theme colours for as long as
// it is prepared. Menu items carry their command id in the action's data (ids from 1).

#include <QModelIndex>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

class QAbstractItemView;
class QAction;
class QContextMenuEvent;
class QMenu;
class QWidget;

namespace qv::ui {

// Flags of trackPopupMenu, with the window kit's values.
inline constexpr std::uint32_t kTrackRightAlign = 0x0008;
inline constexpr std::uint32_t kTrackBottomAlign = 0x0020;
inline constexpr std::uint32_t kTrackReturnCommand = 0x0100;

// Shows the menu at the screen point and returns the chosen command id (0 for none). Unless the
// flags hold kTrackReturnCommand, a chosen command is also sent to the owner as a CommandEvent.
int trackPopupMenu(QMenu& menu, std::uint32_t flags, int x, int y, QWidget* owner);

// An item whose command id is `command`.
QAction* addMenuCommand(QMenu& menu, int command, std::u16string_view text);
// The command id of an item, 0 for none.
int menuCommandOf(const QAction* action);
// Whether `command` is an enabled item of `menu` or of its enabled submenus: an answer naming a disabled
// or absent item must not run.
bool isEnabledMenuCommand(const QMenu& menu, int command);
// Where a list's context menu opens: at the mouse, or for the keyboard at the top-left of `anchor` (the
// selected row) or of the list when there is none.
QPoint listContextMenuPoint(const QContextMenuEvent& event, const QAbstractItemView& list,
                            const QModelIndex& anchor);

// The text with every "&" doubled, for item texts that must show no mnemonic.
std::u16string escapeMenuText(std::u16string_view text);

// Menus holding a command of this range keep the desktop's look in the dark theme.
void keepShellMenuNative();

// Themes the menu and its submenus for the current theme (painted items in the dark one, the
// desktop's look in the light one); releaseMenuTheme undoes it.
void prepareMenuForTheme(QMenu* menu);
void releaseMenuTheme(QMenu* menu);

// Whether the menu holds a command item (not a submenu) whose id lies in a native range.
bool menuHoldsNativeCommand(const QMenu& menu);

}  // namespace qv::ui

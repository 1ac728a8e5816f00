#pragma once
// The application's entry in the user's applications folder ("Open with Varnek" through its MimeType=
// list, the menu entry, and the tasks of its Actions=) and the desktop shortcut. States: 0 absent,
// 1 installed, 2 needs repair (the entry starts another executable).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

// The name of the entry, which the window's application id names too.
inline constexpr std::u16string_view kDesktopEntryName = u"varnek.desktop";

// The entry's command: the quoted executable and " open %F" (every selected file, one running Varnek).
std::u16string openWithCommand(std::u16string_view executablePath);

std::u16string applicationEntryPath();
std::u16string desktopShortcutPath();

// The entry's text: `openWith` adds the log types, `menu` false hides it from menus (NoDisplay=true),
// `tasks` adds the program's tasks (Actions=: Open File..., Open Folder..., Settings).
std::string applicationEntryText(std::u16string_view executablePath, bool openWith, bool menu, bool tasks);

std::uint8_t openWithState(std::u16string_view executablePath);
std::uint8_t menuEntryState(std::u16string_view executablePath);
std::uint8_t desktopShortcutState(std::u16string_view executablePath);

// The entry carries both parts and the tasks; each write keeps the rest as it is now (a new entry offers the
// tasks). Removing the last part removes the file.
Status registerOpenWithVerb(std::u16string_view executablePath);
Status removeOpenWithVerb(std::u16string_view executablePath);
Status createMenuEntry(std::u16string_view executablePath);
Status removeMenuEntry(std::u16string_view executablePath);
// Both parts at once, with the file.
Status removeApplicationEntry();
// The tasks of the application's entry, the desktop's counterpart of a taskbar's jump list: offered or
// taken away. Only an entry that starts this executable is rewritten, and only when that changes it.
Status updateJumpList(std::u16string_view executablePath, bool offerTasks);
// The application's entry offers the tasks now.
bool jumpListOffered();
Status createDesktopShortcut(std::u16string_view executablePath);
Status removeDesktopShortcut();

// The shortcuts by kind: 0 the applications menu (the entry's menu part), 1 the desktop, 2 a Send To menu,
// which the desktop has no place for (an empty path; creating one fails).
inline constexpr std::uint8_t kShortcutMenu = 0;
inline constexpr std::uint8_t kShortcutDesktop = 1;
inline constexpr std::uint8_t kShortcutSendTo = 2;
std::u16string shortcutPath(std::uint8_t kind);
Status createShortcut(std::uint8_t kind, std::u16string_view executablePath);
// The menu part keeps the entry's other part, so it needs the executable too. A missing one is removed.
Status deleteShortcut(std::uint8_t kind, std::u16string_view executablePath);
std::uint8_t shortcutState(std::uint8_t kind, std::u16string_view executablePath);

}  // namespace qv

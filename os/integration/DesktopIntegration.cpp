/*
 * Treats five integration items alike through a table of state, choice, write and remove. A caller
 * reads the state with integrationStatus, edits the choose fields, and passes the structure to
 * applyIntegrationChoices, or to repairIntegration for entries that start another executable. Both
 * work from the states held in the structure and then replace it with a fresh reading, so the
 * choices afterwards show what is really on disk.
 */
#include "os/integration/DesktopIntegration.h"

#include <functional>

#include "core/base/Error.h"
#include "os/integration/AutostartEntry.h"
#include "os/integration/DesktopEntries.h"
#include "os/integration/FileManagerEntries.h"

namespace qv {
namespace {

// One item with its state, its choice and how it is written and removed.
struct Item {
  std::u16string_view name;
  std::uint8_t state;
  bool chosen;
  std::function<Status()> write;
  std::function<Status()> remove;
};

// The order matters: applyIntegrationChoices takes the first item for login start. Open-with and
// menu entry share one file, yet can be written in turn because each write reads the other part
// from disk. With both chosen and neither present, the first write makes a hidden entry with
// MimeType=, and the second finds that part and drops NoDisplay=true.
std::vector<Item> itemsOf(const IntegrationState& state, std::u16string_view exe, std::uint8_t mode) {
  const std::u16string program(exe);
  return {
      {u"Autostart", state.autostart, state.chooseAutostart,
       [program, mode] { return writeAutostart(program, mode); }, [] { return removeAutostart(); }},
      {u"Open with Varnek", state.openWith, state.chooseOpenWith,
       [program] { return registerOpenWithVerb(program); },
       [program] { return removeOpenWithVerb(program); }},
      {u"Varnek submenu", state.submenu, state.chooseSubmenu,
       [program] { return registerExplorerSubmenu(program); }, [] { return removeExplorerSubmenu(); }},
      {u"Applications menu entry", state.menuEntry, state.chooseMenuEntry,
       [program] { return createShortcut(kShortcutMenu, program); },
       [program] { return deleteShortcut(kShortcutMenu, program); }},
      {u"Desktop shortcut", state.desktop, state.chooseDesktop,
       [program] { return createShortcut(kShortcutDesktop, program); },
       [program] { return deleteShortcut(kShortcutDesktop, program); }},
  };
}

}  // namespace

IntegrationState integrationStatus(std::u16string_view executablePath) {
  IntegrationState state;
  state.autostart = static_cast<std::uint8_t>(autostartState(executablePath));
  // Without an entry the mode shown is 2, the tray.
  state.startMode = readAutostartMode().value_or(2);
  state.openWith = openWithState(executablePath);
  state.submenu = explorerSubmenuState(executablePath);
  state.menuEntry = shortcutState(kShortcutMenu, executablePath);
  state.desktop = shortcutState(kShortcutDesktop, executablePath);
  // Any state but 0 counts as present, so an entry that needs repair or was disabled by the user
  // appears as chosen.
  state.chooseAutostart = state.autostart != 0;
  state.chooseOpenWith = state.openWith != 0;
  state.chooseSubmenu = state.submenu != 0;
  state.chooseMenuEntry = state.menuEntry != 0;
  state.chooseDesktop = state.desktop != 0;
  state.chooseStartMode = state.startMode;
  return state;
}

// The start mode matters only while login start is chosen: with it unchosen and absent, mode 1
// against 2 is no difference.
bool integrationChoicesDiffer(const IntegrationState& state) {
  return state.chooseAutostart != (state.autostart != 0) || state.chooseOpenWith != (state.openWith != 0) ||
         state.chooseSubmenu != (state.submenu != 0) || state.chooseMenuEntry != (state.menuEntry != 0) ||
         state.chooseDesktop != (state.desktop != 0) ||
         (state.chooseAutostart && state.chooseStartMode != state.startMode);
}

std::u16string applyIntegrationChoices(IntegrationState& state, std::u16string_view executablePath) {
  std::u16string firstFailure;
  bool first = true;
  for (const Item& item : itemsOf(state, executablePath, state.chooseStartMode)) {
    const bool present = item.state != 0;
    // Login start is written again when its mode changed; an item in need of repair stays as it is.
    const bool modeChanged = first && present && state.chooseStartMode != state.startMode;
    first = false;
    Status done = ok();
    if (item.chosen && (!present || modeChanged))
      done = item.write();
    else if (!item.chosen && present)
      done = item.remove();
    // Later failures are dropped, but the loop goes on to the remaining items.
    if (!done && firstFailure.empty())
      firstFailure = std::u16string(item.name) + u": " + errorText(done.error());
  }
  state = integrationStatus(executablePath);
  return firstFailure;
}

std::u16string repairIntegration(IntegrationState& state, std::u16string_view executablePath) {
  std::u16string firstFailure;
  // Uses the mode read from the entry and not the chosen one, so a repair does not carry out a
  // pending mode change.
  for (const Item& item : itemsOf(state, executablePath, state.startMode)) {
    // State 3, login start disabled by the user, is passed over here.
    if (item.state != 2) continue;
    if (Status done = item.write(); !done && firstFailure.empty()) firstFailure = errorText(done.error());
  }
  state = integrationStatus(executablePath);
  return firstFailure;
}

void removeWindowsIntegration() {
  (void)removeAutostart();
  (void)removeDesktopShortcut();
  (void)removeExplorerSubmenu();
  (void)removeApplicationEntry();
}

}  // namespace qv

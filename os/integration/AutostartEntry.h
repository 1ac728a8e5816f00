#pragma once
// Start at login: the freedesktop autostart entry of the user (<configuration folder>/autostart/
// varnek.desktop), below the integration sandbox when one is on.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

enum class AutostartState : std::uint8_t { Absent = 0, Registered = 1, NeedsRepair = 2, DisabledByUser = 3 };

// "absent", "registered", "needs-repair", "disabled-by-user".
std::u16string_view autostartStateName(AutostartState state);
// "Not installed", "Installed", ...: the description of any integration item's state.
std::u16string_view autostartStateText(AutostartState state);
// The same names and texts for the state number of any integration item.
std::u16string_view integrationStateName(std::uint8_t state);
std::u16string_view integrationStateDescription(std::uint8_t state);
// "normal", "minimized", "tray".
std::u16string_view startModeName(std::uint8_t mode);

std::u16string autostartEntryPath();
// Registered when the entry starts `executablePath`, NeedsRepair when it starts another program,
// DisabledByUser when the desktop was told to skip it (Hidden=true or X-GNOME-Autostart-enabled=false).
AutostartState autostartState(std::u16string_view executablePath);
// The start mode written in the entry: 2 for " --tray", 1 for " --minimized", else 0; nothing without
// an entry.
std::optional<std::uint8_t> readAutostartMode();
// The same reading for any desktop entry file of the program.
AutostartState desktopEntryState(std::u16string_view entryPath, std::u16string_view executablePath);
// The quoted executable, " --autostart", then " --tray" (mode 2) or " --minimized" (mode 1).
std::u16string autostartCommand(std::u16string_view executablePath, std::uint8_t windowState);
// Writes the entry; an entry that exists keeps every key and group but the program's own (Type, Name and
// Exec of the main group), so that the user's Hidden=true or X-GNOME-Autostart-enabled=false holds.
Status writeAutostartEntry(std::u16string_view commandLine);
// The entry that starts `executablePath` in `mode` (autostartCommand).
Status writeAutostart(std::u16string_view executablePath, std::uint8_t mode);
// The entry text `writeAutostartEntry` writes over `existing` (empty when there is none).
std::string rewrittenAutostartText(std::string_view existing, std::string_view exec);
// A missing entry counts as removed.
Status removeAutostart();

}  // namespace qv

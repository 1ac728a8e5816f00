#pragma once
// Start with the desktop session: the freedesktop autostart entry of the user
// ($XDG_CONFIG_HOME/autostart/varnek.desktop) in place of a Run value.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

enum class AutostartState : std::uint8_t { Absent = 0, Registered = 1, NeedsRepair = 2, DisabledByUser = 3 };

// "absent", "registered", "needs-repair", "disabled-by-user".
std::u16string_view autostartStateName(AutostartState state);
// "Not installed", "Installed", ...
std::u16string_view autostartStateText(AutostartState state);

std::u16string autostartEntryPath();
// Registered when the entry starts `executablePath`, NeedsRepair when it starts another program,
// DisabledByUser when the desktop was told to skip it (Hidden=true or X-GNOME-Autostart-enabled=false).
AutostartState autostartState(std::u16string_view executablePath);
// The same reading for any desktop entry file of the program.
AutostartState desktopEntryState(std::u16string_view entryPath, std::u16string_view executablePath);
// The quoted executable, " --autostart", then " --tray" (mode 2) or " --minimized" (mode 1).
std::u16string autostartCommandLine(std::u16string_view executablePath, std::uint8_t windowState);
Status writeAutostartEntry(std::u16string_view commandLine);
// A missing entry counts as removed.
Status removeAutostartEntry();

}  // namespace qv

#pragma once
// The shells a terminal can start: the user's login shell, the other shells of /etc/shells, ssh where
// it is installed and the user's own profiles; how a profile is started in a terminal window of its
// own (x-terminal-emulator) or as administrator (pkexec). The list is built again each time it is
// needed; nothing of it is stored.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "core/settings/records/CustomTerminalProfile.h"
#include "terminal/session/ProgramLaunch.h"

namespace qv {

enum class ShellKind : std::uint8_t { shell = 0, wsl = 1, ssh = 2, custom = 3, external = 4 };

struct ShellProfile {
  std::u16string name;
  ProgramLaunch launch;  // the working directory is empty in a discovered profile
  ShellKind kind = ShellKind::shell;
  bool canStartInNetworkFolder = true;
  bool passesFolderArgument = false;
  bool needsDestination = false;  // ssh: the destination follows "--"
  bool ownWindow = false;         // kind external: never in a terminal tab
  bool elevatable = false;        // offered under Run as Administrator
};

// Where the discovery looks; the real system by default, a made-up one in tests.
struct ShellSources {
  std::u16string loginShell;  // $SHELL
  std::u16string shellsFile = u"/etc/shells";
  std::u16string searchPath;  // $PATH, for ssh, pkexec and x-terminal-emulator
  static ShellSources fromSystem();
};

std::vector<ShellProfile> detectShells(const std::vector<CustomTerminalProfile>& custom,
                                       const ShellSources& sources);
std::vector<ShellProfile> detectShells(const std::vector<CustomTerminalProfile>& custom);

// "PowerShell 7" gives "pwsh", an empty name "Terminal"; any other name stays.
std::u16string shellShortName(std::u16string_view profileName);
// The profile a `terminal.profile` value asks for: 1 and 2 "PowerShell 7", 3 the system shell "sh"; 0
// (auto) and unknown values give an empty name, the first profile.
std::u16string shellForSetting(std::uint8_t profileSetting);

// The full path of a program found on the search path, or empty.
std::u16string findProgram(std::u16string_view name, std::u16string_view searchPath);
bool isExistingFile(std::u16string_view path);

// Starts the launch in a terminal window of its own (x-terminal-emulator), not watched.
Status launchExternal(const ProgramLaunch& launch);
// The same through pkexec, which asks for the administrator's password itself.
Status launchElevated(const ProgramLaunch& launch);

}  // namespace qv

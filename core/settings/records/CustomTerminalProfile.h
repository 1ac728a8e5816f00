#pragma once
// A custom shell of the terminal, as the settings keep it.

#include <string>
#include <string_view>

namespace qv {

struct CustomTerminalProfile {
  std::u16string name;
  std::u16string executable;
  std::u16string arguments;
  bool external = false;  // runs in a window of its own instead of the bottom panel

  friend bool operator==(const CustomTerminalProfile&, const CustomTerminalProfile&) = default;
};

inline constexpr std::size_t kMaxTerminalNameUnits = 64;
inline constexpr std::size_t kMaxTerminalExecutableUnits = 1024;
inline constexpr std::size_t kMaxTerminalArgumentsUnits = 2048;

// Whether a profile can be offered: a short plain name, an absolute executable path without
// control characters or double quotes, and plain arguments.
bool isValidShellProfile(const CustomTerminalProfile& profile);

inline constexpr std::size_t kMaxSshDestinationUnits = 255;

// Whether a text may be handed to ssh as its destination (user@host, host:port, [v6%zone]): 1 to 255
// characters of A-Z a-z 0-9 % - . / : @ [ ] _ and no leading "-", so that it can never be read as an
// option of ssh.
bool isValidSshDestination(std::u16string_view text);

}  // namespace qv

#pragma once
// A custom shell of the terminal, as the settings keep it.

#include <string>

namespace qv {

struct TerminalProfile {
  std::u16string name;
  std::u16string executable;
  std::u16string arguments;
  bool external = false;  // runs in a window of its own instead of the bottom panel

  friend bool operator==(const TerminalProfile&, const TerminalProfile&) = default;
};

inline constexpr std::size_t kMaxTerminalNameUnits = 64;
inline constexpr std::size_t kMaxTerminalExecutableUnits = 1024;
inline constexpr std::size_t kMaxTerminalArgumentsUnits = 2048;

// Whether a profile can be offered: a short plain name, an absolute executable path without
// control characters or double quotes, and plain arguments.
bool isValidCustomTerminal(const TerminalProfile& profile);

}  // namespace qv

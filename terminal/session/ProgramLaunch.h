#pragma once
// What starts a program: in a terminal tab, in a terminal window of its own or as administrator.

#include <cstdint>
#include <string>
#include <vector>

#include "terminal/screen/TerminalCell.h"

namespace qv {

struct ProgramLaunch {
  std::u16string executable;  // full path
  std::vector<std::u16string> arguments;
  std::u16string workingDirectory;
  // A custom profile's own argument text, split into words after the arguments (never by a shell).
  std::u16string extraArguments;
};

struct TerminalLaunchRequest {
  ProgramLaunch launch;
  std::u16string profileName;
  std::int32_t columns = 80;
  std::int32_t rows = 24;
  ScrollbackLimits scrollback;
};

}  // namespace qv

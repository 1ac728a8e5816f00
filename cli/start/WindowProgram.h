#pragma once
// The window executable. The command-line executable links no window toolkit, whose libraries take
// longer to load than most commands take to run: a window start, and the message box of a start-up
// error, run in the window executable that comes with the program (see core/system/PrivateProgram.h).

#include <string>
#include <string_view>
#include <vector>

#include "cli/start/WindowSide.h"

namespace qv::app {

inline constexpr std::string_view kWindowProgram = "varnek-window";
// The window executable's first argument for a window start: the public program's path, the process
// start (see core/diagnostics/PerfClock.h) and the program's own arguments follow.
inline constexpr std::string_view kWindowStartRole = "--internal-window";
// The window executable's first argument for a start-up error's box: the text follows.
inline constexpr std::string_view kStartupMessageRole = "--internal-startup-message";

// The window side of the command-line executable at `programPath` started with `arguments` (without
// the program name), as given.
WindowSide windowProgramSide(std::string programPath, std::vector<std::string> arguments);

}  // namespace qv::app

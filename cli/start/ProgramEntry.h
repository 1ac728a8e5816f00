#pragma once
// The program entry: parse the command line, apply the internal switches, resolve the data folder
// and run one role.

#include <string>
#include <vector>

#include "cli/parse/CliError.h"
#include "cli/parse/GlobalOptions.h"
#include "cli/start/WindowSide.h"
#include "cli/text/HelpText.h"

namespace qv::app {

// The process exit code. `window` is what the executable brings of the window.
int runProgram(const std::vector<std::u16string>& arguments, const BuildIdentity& build,
               const WindowSide& window);

// Prints the error as the command line's error output (the JSON error object in json and jsonl
// modes); returns its exit code.
int reportStartupError(const cli::GlobalOptions& global, const cli::CliError& error);

// The checks and effects of the internal switches; the first refusal is returned.
std::optional<cli::CliError> applyInternalSwitches(const cli::GlobalOptions& global,
                                                   std::u16string& productName);

}  // namespace qv::app

#pragma once
// Start-up errors of a program started from the desktop: with no console and no redirection the
// error text would be lost, so it is shown in a message box.

#include <string_view>

#include "cli/parse/CliError.h"
#include "cli/parse/GlobalOptions.h"
#include "cli/start/StartupStreams.h"

namespace qv::app {

// Shows the text with the warning icon in a box titled "Varnek" without an owner, when neither
// standard error nor standard output is usable and a display is; otherwise does nothing.
void showStartupMessageBox(std::u16string_view text);

// Prints the error as the command line's error output and shows it in the box as well; returns its
// exit code.
int showStartupError(const cli::GlobalOptions& global, const cli::CliError& error);

}  // namespace qv::app

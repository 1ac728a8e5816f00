#pragma once
// The commands that describe the program itself: diagnostics, version and help.

#include "cli/output/CliOutput.h"
#include "cli/run/CommandEnvironment.h"

namespace qv {

int runDiagnosticsCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                          CliOutput& out);
int printVersion(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                 CliOutput& out);
int runHelpCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                   CliOutput& out);

// "Linux <release>" from uname, or "Linux (unknown version)".
std::u16string systemVersionText();

}  // namespace qv

#pragma once
// The alerts command's list action: the user's alerts without a window.

#include "cli/output/CliOutput.h"
#include "cli/parse/ParsedCommandLine.h"
#include "cli/run/CommandEnvironment.h"

namespace qv {

// Lists the alerts of the data folder's Alerts folder, and the old settings rules not yet moved there,
// as they would be moved; nothing is written. Unreadable alert files are named on standard error after
// the list. Always 0.
int runAlertsListCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                         CliOutput& out);

}  // namespace qv

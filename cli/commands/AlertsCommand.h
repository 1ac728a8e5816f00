#pragma once
// The alerts command's list action: the user's alerts without a window.

#include "alerts/definitions/AlertDefinition.h"
#include "cli/output/CliOutput.h"
#include "cli/parse/ParsedCommandLine.h"
#include "cli/run/CommandEnvironment.h"

namespace qv {

// Lists the alerts of the data folder's Alerts folder, and the old settings rules not yet moved there,
// as they would be moved; nothing is written. Unreadable alert files are named on standard error after
// the list. Always 0.
// The user's alerts as the window would load them: the Alerts folder's, then the old settings rules not
// yet moved there, by number. Files that cannot be read are left out.
std::vector<AlertDefinition> loadAlertDefinitionsForCli(const DataPaths& paths);

int runAlertsListCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                         CliOutput& out);

}  // namespace qv

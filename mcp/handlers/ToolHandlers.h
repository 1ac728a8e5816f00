#pragma once
// The tools' handlers and the dispatch by tool name.

#include <cstdint>
#include <string>
#include <string_view>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;

// "system", "english" or "both" for the metrics.counterNames byte; anything else reads "system".
std::string_view counterNamesText(std::uint8_t setting);
}  // namespace qv

namespace qv::mcp::detail {

// The handler of the named tool; a listed tool this build has no handler for is refused as unavailable.
ToolStart callHandler(std::string_view tool, std::string_view arguments,
                      const InvestigationEnvironment& environment, Workspace* workspace);

ToolOutcome status(std::string_view arguments, const InvestigationEnvironment& environment,
                   Workspace* workspace);
ToolOutcome listInstances(std::string_view arguments, const InvestigationEnvironment& environment);

// Files below the user's AI access rules: rules, discovery, opening, a log's history, an archive's entries.
ToolStart listInvestigationRoots(std::string_view arguments, const InvestigationEnvironment& environment,
                                 Workspace* workspace);
ToolStart discoverFiles(std::string_view arguments, const InvestigationEnvironment& environment,
                        Workspace* workspace);
ToolStart openSource(std::string_view arguments, const InvestigationEnvironment& environment,
                     Workspace* workspace);
ToolStart getLogHistory(std::string_view arguments, const InvestigationEnvironment& environment,
                        Workspace* workspace);
ToolStart listArchiveEntries(std::string_view arguments, const InvestigationEnvironment& environment,
                             Workspace* workspace);

// Saved Searches.
ToolStart listSavedSearches(std::string_view arguments, const InvestigationEnvironment& environment);
ToolStart getSavedSearch(std::string_view arguments, const InvestigationEnvironment& environment);
ToolStart saveSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                     Workspace* workspace);
ToolStart deleteSavedSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                            Workspace* workspace);
ToolStart runSavedSearch(std::string_view arguments, const InvestigationEnvironment& environment,
                         Workspace* workspace);

}  // namespace qv::mcp::detail

#pragma once
// The search definition an AI client sends: its masks are checked, defaults filled in, a lone condition
// made a group, time texts turned into local tick counts and every named source checked against what
// the window has open; only then does the search's own definition reader see it.

#include <optional>
#include <string>

#include "core/json/JsonNode.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "search/definition/SearchDefinition.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

// For a search to run: every source path must be open (or a sourceId of an open source).
std::optional<SearchDefinition> readDefinitionArgument(const JsonNode& node,
                                                       const InvestigationEnvironment& environment,
                                                       Workspace* workspace, ToolOutcome& outcome);
// For a search to save: a plain path is kept as given; its scope is judged when it is saved.
std::optional<SearchDefinition> readSavedDefinitionArgument(const JsonNode& node,
                                                            const InvestigationEnvironment& environment,
                                                            Workspace* workspace, ToolOutcome& outcome);
// True when one member is named exactly "series".
bool hasSeriesMember(const JsonNode& object);

}  // namespace qv::mcp::detail

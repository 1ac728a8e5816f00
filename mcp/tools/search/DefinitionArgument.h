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

// Every source path must be open (or a sourceId of an open source) while the thread's source-ids-only
// flag is set (see SourceIdsOnly.h); with it cleared, for a search to save, a plain path is kept as
// given.
std::optional<SearchDefinition> readDefinitionArgument(const JsonNode& node,
                                                       const InvestigationEnvironment& environment,
                                                       Workspace* workspace, ToolOutcome& outcome);
// True when one member is named exactly "series".
bool hasSeriesMember(const JsonNode& object);

}  // namespace qv::mcp::detail

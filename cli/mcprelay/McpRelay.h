#pragma once
// The process an AI client starts with "mcp --stdio": an MCP server over standard input and output
// whose tool calls go to the main window of the same user over the request socket. It answers by
// itself only the local tools, its own refusals, and every tool when no window can take the call.

#include <string_view>

#include "cli/run/DataPaths.h"
#include "cli/text/HelpText.h"
#include "mcp/env/InvestigationEnvironment.h"

namespace qv::app {

// An environment that carries only the build's facts.
mcp::InvestigationEnvironment buildFactsEnvironment(const BuildIdentity& build);

// `environment` carries the build facts; `productName` names the instance (and its socket) to reach.
// Returns the transport's exit code.
int runMcpRelay(const DataPaths& paths, const mcp::InvestigationEnvironment& environment,
                std::u16string_view productName, bool safeMode);

}  // namespace qv::app

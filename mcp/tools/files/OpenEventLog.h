#pragma once
// varnek_open_source's event-log road: a channel of this computer (the journal) by name, or a saved log
// (an .evtx or a journal file) by its absolute path, opened as an event-log tab that reads a bounded
// history under a filter and does not follow new events.

#include <string_view>

#include "mcp/args/ToolArguments.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

ToolOutcome openEventLogSource(const Arguments& arguments, const InvestigationEnvironment& environment,
                               Workspace* workspace);

// A saved log the file rules allowed, asked by "path": its newest 1,000 events, unfiltered.
ToolOutcome openSavedEventLog(const InvestigationEnvironment& environment, Workspace& workspace,
                              std::u16string_view path, std::u16string_view rootId);

}  // namespace qv::mcp::detail

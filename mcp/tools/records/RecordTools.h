#pragma once
// The tools that describe what is open and read its records: the source list, the current context, one
// record, and the records around an anchor.

#include <cstdint>
#include <string_view>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class EventLogSession;
class Workspace;

}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

ToolOutcome listSources(std::string_view arguments, const InvestigationEnvironment& environment,
                        Workspace* workspace);
// The "eventLog" member of an event-log source at `now` (UTC ticks).
void writeEventLogSource(JsonOut& out, const EventLogSession& document, std::int64_t now,
                         std::uint64_t rowsLeftWhilePaused);

ToolOutcome getCurrentContext(std::string_view arguments, const InvestigationEnvironment& environment,
                              Workspace* workspace);
ToolStart getRecord(std::string_view arguments, const InvestigationEnvironment& environment,
                    Workspace* workspace);
ToolStart getRecordsAround(std::string_view arguments, const InvestigationEnvironment& environment,
                           Workspace* workspace);

}  // namespace qv::mcp::detail

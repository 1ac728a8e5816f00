#pragma once
// Records around a time: the record nearest the time in a file, found on the background executor as
// Go To Time finds it, or the nearest loaded event of an event-log tab.

#include <cstdint>

#include "documents/goto/TimeTarget.h"
#include "mcp/tools/records/RecordsAround.h"

namespace qv::mcp::detail {

// An error, or a pending tool that answers with the records around the nearest record.
ToolStart fileAroundTime(const InvestigationEnvironment& environment, Workspace& workspace,
                         std::uint32_t documentId, const TimeTarget& requested, const Request& request,
                         bool indexTimes);
ToolOutcome eventAroundTime(const InvestigationEnvironment& environment, Workspace& workspace,
                            std::uint32_t documentId, const TimeTarget& requested, const Request& request);

}  // namespace qv::mcp::detail

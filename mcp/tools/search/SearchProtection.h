#pragma once
// What keeps a pinned search's results: an evidence package, a capture under way or failed, or only the
// sources themselves, as long as they still hold what was searched.

#include <cstdint>

#include "mcp/env/InvestigationEnvironment.h"

namespace qv {
class Workspace;
struct SessionSummary;
}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

// Writes the "protection" member of a pinned search's answer.
void writeSearchProtection(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                           const SessionSummary& summary);

}  // namespace qv::mcp::detail

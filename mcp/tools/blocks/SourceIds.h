#pragma once
// The names AI clients give open sources: "src-", the first 8 characters of the window's instance id,
// "-" and the document id. A name holds only for the run that made it and while its document is open.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"

namespace qv {
class Workspace;
}

namespace qv::mcp::detail {

inline constexpr std::size_t kSourceIdMaxLength = 64;

std::u16string sourceIdOf(const InvestigationEnvironment& environment, std::uint32_t documentId);

// The document a sourceId names (a file, an event log or a Metrics View), or nothing with `error` set.
std::optional<std::uint32_t> findSource(const InvestigationEnvironment& environment,
                                        const Workspace& workspace, std::u16string_view sourceId,
                                        ToolError& error);

}  // namespace qv::mcp::detail

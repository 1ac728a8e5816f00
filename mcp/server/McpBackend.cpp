/*
 * Supplies the client-aware callTool, which drops the client and calls the backend's own
 * three-argument form.
 */
#include "mcp/server/McpBackend.h"

namespace qv::mcp {

McpBackend::~McpBackend() = default;

void McpBackend::callTool(ToolOutcome& outcome, const ToolSpec& tool, std::string_view arguments,
                          const McpClient& /*client*/) {
  callTool(outcome, tool, arguments);
}

}  // namespace qv::mcp

/*
 * Passes tool calls on to the shared bridge, so each call blocks its thread until the bridge
 * returns an outcome.
 */
#include "app/mcphttp/McpHttpBackend.h"

namespace qv::app {

// Without a client, its identity and name go over empty.
void McpHttpBackend::callTool(mcp::ToolOutcome& outcome, const mcp::ToolSpec& tool,
                              std::string_view arguments) {
  outcome = bridge_->callTool(tool, arguments, {}, {});
}

void McpHttpBackend::callTool(mcp::ToolOutcome& outcome, const mcp::ToolSpec& tool,
                              std::string_view arguments, const mcp::McpClient& client) {
  outcome = bridge_->callTool(tool, arguments, client.identity, client.name);
}

std::string McpHttpBackend::describe() {
  return bridge_->sourceDescription();
}

}  // namespace qv::app

/*
 * Yields a factory that holds the backend by reference but its own copy of the info.
 */
#include "mcp/http/McpServerHandler.h"

namespace qv::mcp {

McpServerFactory mcpServerFactory(McpBackend& backend, McpServerInfo info) {
  return [&backend, info = std::move(info)]() -> std::unique_ptr<McpMessageHandler> {
    return std::make_unique<McpServerHandler>(backend, info);
  };
}

}  // namespace qv::mcp

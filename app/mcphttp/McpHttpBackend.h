#pragma once
// The backend of the endpoint's server instances in the window: every tool call goes over the bridge.

#include <memory>

#include "app/mcphttp/McpHttpBridge.h"
#include "mcp/server/McpBackend.h"

namespace qv::app {

class McpHttpBackend : public mcp::McpBackend {
 public:
  explicit McpHttpBackend(std::shared_ptr<McpHttpBridge> bridge) : bridge_(std::move(bridge)) {}

  void callTool(mcp::ToolOutcome& outcome, const mcp::ToolSpec& tool, std::string_view arguments) override;
  void callTool(mcp::ToolOutcome& outcome, const mcp::ToolSpec& tool, std::string_view arguments,
                const mcp::McpClient& client) override;
  std::string describe() override;

 private:
  std::shared_ptr<McpHttpBridge> bridge_;
};

}  // namespace qv::app

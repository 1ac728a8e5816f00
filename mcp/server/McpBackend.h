#pragma once
// What stands behind tools/call: the relay's forwarding to the window, or the window's HTTP bridge.
// The server runs no tool itself.

#include <string>
#include <string_view>

#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/ToolSpec.h"

namespace qv::mcp {

// The connected client as the server knows it: the transport's identity and the initialize name.
struct McpClient {
  std::u16string identity;
  std::u16string name;
};

class McpBackend {
 public:
  virtual ~McpBackend();
  // Runs the tool with its arguments (a compact JSON object) and fills the outcome.
  virtual void callTool(ToolOutcome& outcome, const ToolSpec& tool, std::string_view arguments) = 0;
  // The form the server calls; without a use for the client it is the call above.
  virtual void callTool(ToolOutcome& outcome, const ToolSpec& tool, std::string_view arguments,
                        const McpClient& client);
  // The `source` object's JSON text naming the instance that answers through this backend.
  virtual std::string describe() = 0;
};

}  // namespace qv::mcp

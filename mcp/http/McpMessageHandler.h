#pragma once
// What the HTTP endpoint needs of one MCP server instance: it answers one JSON-RPC message text at a
// time and carries the identity of the client it serves.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv::mcp {

class McpMessageHandler {
 public:
  virtual ~McpMessageHandler() = default;
  // The reply text; empty for a notification or a response object sent by the client.
  virtual std::string handleMessage(std::string_view message) = 0;
  virtual void setClientIdentity(std::u16string identity) = 0;
};

// Builds a fresh server instance over the endpoint's backend and server info.
using McpServerFactory = std::function<std::unique_ptr<McpMessageHandler>()>;

}  // namespace qv::mcp

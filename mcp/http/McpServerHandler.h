#pragma once
// The endpoint's server instances: each a McpServer over the window's backend and server info.

#include "mcp/http/McpMessageHandler.h"
#include "mcp/server/McpServer.h"

namespace qv::mcp {

class McpServerHandler : public McpMessageHandler {
 public:
  McpServerHandler(McpBackend& backend, McpServerInfo info) : server_(backend, std::move(info)) {}
  std::string handleMessage(std::string_view message) override { return server_.handleMessage(message); }
  void setClientIdentity(std::u16string identity) override { server_.setClientIdentity(std::move(identity)); }

 private:
  McpServer server_;
};

// Makes a fresh instance per session or stateless request; `backend` must outlive the endpoint.
McpServerFactory mcpServerFactory(McpBackend& backend, McpServerInfo info);

}  // namespace qv::mcp

#pragma once
// What the main window holds of MCP over HTTP: the listener, the endpoint, the backend and the bridge
// (all present while it listens, all absent otherwise), the bearer token once read or made, and the
// status the settings window shows.

#include <cstdint>
#include <memory>
#include <string>

#include "app/mcphttp/McpHttpBackend.h"
#include "app/mcphttp/McpHttpBridge.h"
#include "mcp/http/HttpListener.h"
#include "mcp/http/McpHttpEndpoint.h"

namespace qv::app {

struct McpHttpStatus {
  enum State : std::uint8_t { Off = 0, NotAllowed = 1, Listening = 2, Failed = 3 };
  State state = Off;
  std::u16string text;
  std::uint16_t port = 0;
  bool network = false;
};

struct McpHttpRuntime {
  // Stopped in reverse order of making: the listener's threads use the endpoint, which uses the backend.
  std::shared_ptr<McpHttpBridge> bridge;
  std::unique_ptr<McpHttpBackend> backend;
  std::unique_ptr<mcp::McpHttpEndpoint> endpoint;
  std::unique_ptr<os::HttpListener> listener;
  std::string token;  // empty until first read or made; never logged or shown whole
  McpHttpStatus status;

  McpHttpRuntime() = default;
  McpHttpRuntime(const McpHttpRuntime&) = delete;
  McpHttpRuntime& operator=(const McpHttpRuntime&) = delete;
  // Answers the waiting calls before the listener (destroyed first) joins their threads.
  ~McpHttpRuntime() {
    if (bridge) bridge->stop(u"MCP over HTTP stopped.");
  }

  bool listening() const { return listener != nullptr; }
};

// The token as notices show it: "vnk_", eight bullets and the last four characters; "(none)" for a
// token of 7 characters or fewer.
std::u16string maskedToken(std::string_view token);

}  // namespace qv::app

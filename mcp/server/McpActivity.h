#pragma once
// The record of one handled JSON-RPC message, for the transports' diagnostics.

#include <cstdint>
#include <string>

namespace qv::mcp {

struct McpActivity {
  std::string method;  // empty when refused before the method was read
  std::string tool;    // tools/call: the requested name as sent
  std::int64_t microseconds = 0;
  std::uint64_t bytes = 0;  // of the reply text
  // "ok", "notification", "ignored-response", "protocol-error <code>", or a refused call's category.
  std::string status;
  std::string detail;  // initialize only: the negotiated revision
};

// The diagnostic line of one message; empty for notifications and ignored responses.
std::string formatActivityLine(const McpActivity& activity);

}  // namespace qv::mcp

#pragma once
// The report of one request answered by the MCP endpoint, and its line in the application log.

#include <optional>
#include <string>

namespace qv::mcp {

struct McpHttpActivity {
  std::string peer;     // address and port
  int status = 0;       // HTTP status of the answer
  std::string method;   // JSON-RPC method when the body was read and it was a string
  std::string tool;     // for "tools/call", the tool name
  std::string outcome;  // a short word for the result; empty when none applies
};

// The application-log line for refusals, handshakes and ended sessions; nothing for the rest.
std::optional<std::u16string> httpActivityLogLine(const McpHttpActivity& activity);

}  // namespace qv::mcp

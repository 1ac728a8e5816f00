#pragma once
// MCP over standard input and output: one JSON-RPC message per line each way, nothing but replies on
// standard output, short diagnostics on standard error under a byte budget. A reader thread reads ahead,
// so a cancellation that arrives while a call is answered suppresses that call's reply.

#include <cstddef>
#include <string>
#include <string_view>

#include "mcp/server/McpServer.h"

namespace qv::mcp {

struct StdioHandles {
  int input = -1;
  int output = -1;
  int error = -1;
};

// The diagnostics of one transport: "varnek mcp: " lines until 2,976 bytes are written, then one notice.
struct StderrWriter {
  int fd = -1;
  bool silenced = false;
  std::size_t written = 0;
};

inline constexpr std::size_t kStderrBudgetBytes = 2'976;

void writeStderr(StderrWriter& writer, std::string_view text);

// The request key a notifications/cancelled line cancels; empty for any other line.
std::string cancelledRequestKey(std::string_view line);

// Serves until standard input ends (0) or standard output fails (0); 5 at once, with nothing written,
// when the input or output handle is missing.
int runMcpStdio(McpServer& server, StdioHandles handles);

}  // namespace qv::mcp

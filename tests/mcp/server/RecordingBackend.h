/*
 * Both callTool overrides end in the one that takes a client, which adds to calls and hands out a
 * copy of answer, so a test can replace answer between calls and inspect calls afterwards.
 */
#pragma once
// A backend that records the calls it gets and answers with a fixed outcome.

#include <string>
#include <vector>

#include "mcp/server/McpBackend.h"

namespace qv::mcp {

class RecordingBackend : public McpBackend {
 public:
  using McpBackend::callTool;

  struct Call {
    std::string tool;
    std::string arguments;
    std::u16string clientName;
  };

  void callTool(ToolOutcome& outcome, const ToolSpec& tool, std::string_view arguments) override {
    callTool(outcome, tool, arguments, McpClient{});
  }
  void callTool(ToolOutcome& outcome, const ToolSpec& tool, std::string_view arguments,
                const McpClient& client) override {
    // Name and arguments arrive as views, so they are copied to stay readable after the call.
    calls.push_back({std::string(tool.name), std::string(arguments), client.name});
    outcome = answer;
  }
  std::string describe() override { return R"({"nodeId":"n","instanceId":"i","role":"standalone"})"; }

  ToolOutcome answer = setToolResult(R"({"a":1})");
  std::vector<Call> calls;
};

}  // namespace qv::mcp

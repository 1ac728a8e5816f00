#pragma once
// The tool calls as MCP over HTTP hands them on: the source its answers name, a call carried out as one
// from another process, and the calls still working answered when it stops. The tool calls implement
// it; it lives here because they stand above MCP over HTTP.

#include <string_view>

#include "ipc/message/IpcCommand.h"
#include "mcp/answer/SourceRecord.h"

namespace qv::app {

class IMcpHttpCalls {
 public:
  virtual ~IMcpHttpCalls() = default;

  virtual mcp::SourceRecord windowSource() = 0;
  // Answers, with `message` as "unavailable", every tool call that came over HTTP and still works.
  virtual void answerHttpCalls(std::u16string_view message) = 0;
  // Carries out one tool call exactly as one received from another process.
  virtual void answerIpcQuery(const IpcCommand& command) = 0;
};

}  // namespace qv::app

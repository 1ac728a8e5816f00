#pragma once
// What MCP over HTTP needs of the window: where the connection threads post their wake-up, whether the
// window is closing, the source its answers name, and the tool calls' side of the window.

#include <string_view>

#include "ipc/message/IpcCommand.h"
#include "mcp/answer/SourceRecord.h"

class QObject;

namespace qv::app {

class IMcpHttpHost {
 public:
  virtual ~IMcpHttpHost() = default;
  // Receives the bridge's posted message (WM_APP + 23), which the window hands back to OnMcpHttpActivity.
  virtual QObject* messageTarget() = 0;
  // The window is on its way out, or has no workspace yet to answer from.
  virtual bool closing() const = 0;
  virtual mcp::SourceRecord windowSource() = 0;
  // Answers, with `message` as "unavailable", every tool call that came over HTTP and still works.
  virtual void answerHttpCalls(std::u16string_view message) = 0;
  // Carries out one tool call exactly as one received from another process.
  virtual void answerIpcQuery(const IpcCommand& call) = 0;
};

}  // namespace qv::app

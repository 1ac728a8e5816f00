#pragma once
// What the tool calls of AI clients keep between calls: the node the answers name, the data protection
// rules loaded once, the calls still working, and the trace's hooks.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/mcpcalls/McpTraceCall.h"
#include "ipc/message/IpcAnswer.h"
#include "mcp/identity/NodeRecord.h"
#include "mcp/pending/PendingTool.h"

namespace qv::app {

struct McpCallState {
  // One call whose tool still works in the background, in arrival order.
  struct PendingCall {
    std::shared_ptr<IpcAnswer> answer;
    std::unique_ptr<mcp::PendingTool> tool;
    std::u16string toolName;
    std::chrono::steady_clock::time_point started;
    bool viaHttp = false;
    std::vector<std::uint64_t> startedJobs;
    McpTraceCall trace;
  };

  NodeRecord node;
  bool nodeLoaded = false;
  bool protectionTried = false;
  std::shared_ptr<AiDataProtection> protection;
  std::u16string protectionProblem;
  std::vector<PendingCall> pending;
  McpTraceHooks traceHooks;
};

}  // namespace qv::app

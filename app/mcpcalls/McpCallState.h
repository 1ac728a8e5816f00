#pragma once
// What the main frame keeps for the tool calls of AI clients between calls.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "ipc/message/IpcAnswer.h"
#include "mcp/identity/NodeRecord.h"
#include "mcp/pending/PendingTool.h"

namespace qv::app {

struct CMainFrame::McpCallState {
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
  // Set by the investigation trace while it records: whether it records now, and where an answered
  // call's record goes. Unset, no call is traced.
  std::function<bool()> traceRecording;
  std::function<void(const McpTraceCall&, const mcp::ToolOutcome&, const std::vector<std::uint64_t>&)>
      traceRecorder;
};

// The main window polls its pending calls on this timer, every 100 ms while any waits.
inline constexpr int kPendingToolTimer = 17;
inline constexpr int kPendingToolPollMs = 100;

}  // namespace qv::app

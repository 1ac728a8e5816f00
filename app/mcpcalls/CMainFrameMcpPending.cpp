// Tool calls whose answers need background work: polled on the window thread until each has its
// outcome, its deadline passes, or the window closes. Every call is answered exactly once.

#include "app/mcpcalls/McpCallState.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/run/ToolRunner.h"

namespace qv::app {

std::size_t CMainFrame::pendingToolCount() const {
  return mcpCalls_ ? mcpCalls_->pending.size() : 0;
}

void CMainFrame::pollPendingTools() {
  if (!workspace_ || exiting_) return answerPendingOnClose();
  auto& pending = mcpCalls().pending;
  const auto now = mcp::PendingTool::Clock::now();
  for (std::size_t i = 0; i < pending.size();) {
    std::optional<mcp::ToolOutcome> outcome =
        mcp::pollPendingTool(*pending[i].tool, workspace_.get(), now >= pending[i].tool->deadline());
    if (!outcome) {
      ++i;
      continue;
    }
    McpCallState::PendingCall call = std::move(pending[i]);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    logMcpRequest(call.answer, *outcome, call.toolName, call.started, call.startedJobs,
                  call.trace.investigationId.empty() ? nullptr : &call.trace);
  }
  if (pending.empty()) timers_.kill(kPendingToolTimer);
}

void CMainFrame::answerPendingOnClose() {
  timers_.kill(kPendingToolTimer);
  if (!mcpCalls_) return;
  std::vector<McpCallState::PendingCall> calls = std::move(mcpCalls_->pending);
  mcpCalls_->pending.clear();
  for (McpCallState::PendingCall& call : calls) {
    call.tool->cancel();
    logMcpRequest(call.answer, mcp::makeToolError("unavailable", u"Varnek is closing."), call.toolName,
                  call.started, call.startedJobs, call.trace.investigationId.empty() ? nullptr : &call.trace);
  }
}

}  // namespace qv::app

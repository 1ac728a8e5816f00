// Tool calls whose answers need background work: polled on the window thread until each has its
// outcome, its deadline passes, or the window closes. Every call is answered exactly once.

#include "app/framehost/events/FrameEvents.h"
#include "app/mcpcalls/IMcpCallsHost.h"
#include "app/mcpcalls/McpCallState.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/run/ToolRunner.h"

namespace qv::app {

// The call state may not exist yet, which counts as nothing pending.
std::size_t McpCallsComponent::pendingToolCount() const {
  return mcpCalls_ ? mcpCalls_->pending.size() : 0;
}

void McpCallsComponent::subscribe(FrameEvents& events) {
  // Both messages share this handler: a changed job may have completed a call, and a poll message
  // also lets deadlines be noticed when no job changes.
  const auto wake = [this](std::uint64_t) {
    if (pendingToolCount() > 0) pollPendingTools();
  };
  events.messages.subscribe(FrameMessage::JobsChanged, wake);
  events.messages.subscribe(FrameMessage::PollToolCalls, wake);
}

// Runs one pass over the waiting calls. The time is read once, so every call in the pass is held
// to the same moment.
void McpCallsComponent::pollPendingTools() {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr || host_.exiting()) return answerPendingOnClose();
  auto& pending = mcpCalls().pending;
  const auto now = mcp::PendingTool::Clock::now();
  // The index moves on only past a call that still waits. With three calls and the one at index 1
  // done, erasing it brings the third to index 1, which is looked at next.
  for (std::size_t i = 0; i < pending.size();) {
    std::optional<mcp::ToolOutcome> outcome =
        mcp::pollPendingTool(*pending[i].tool, workspace, now >= pending[i].tool->deadline());
    if (!outcome) {
      ++i;
      continue;
    }
    // Moved out before the erase, since the answer, trace and start time are still needed to log
    // the outcome.
    McpCallState::PendingCall call = std::move(pending[i]);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    logMcpRequest(call.answer, *outcome, call.toolName, call.started, call.startedJobs,
                  call.trace.investigationId.empty() ? nullptr : &call.trace);
  }
  if (pending.empty()) pendingTimer_.stop();
}

void McpCallsComponent::answerPendingOnClose() {
  pendingTimer_.stop();
  if (!mcpCalls_) return;
  // The list is emptied before any call is answered, so a later poll or a second close finds none
  // of them to answer again.
  std::vector<McpCallState::PendingCall> calls = std::move(mcpCalls_->pending);
  mcpCalls_->pending.clear();
  for (McpCallState::PendingCall& call : calls) {
    call.tool->cancel();
    logMcpRequest(call.answer, mcp::makeToolError(mcp::ToolErrorCategory::Unavailable, u"Varnek is closing."),
                  call.toolName, call.started, call.startedJobs,
                  call.trace.investigationId.empty() ? nullptr : &call.trace);
  }
}

// Works in two passes: the HTTP calls are first taken out of the shared list, then cancelled and
// answered. Calls from other sources keep their order and go on waiting.
void McpCallsComponent::answerHttpCalls(std::u16string_view message) {
  if (!mcpCalls_) return;
  std::vector<McpCallState::PendingCall>& pending = mcpCalls_->pending;
  std::vector<McpCallState::PendingCall> overHttp;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->viaHttp) {
      overHttp.push_back(std::move(*it));
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  for (McpCallState::PendingCall& call : overHttp) {
    call.tool->cancel();
    logMcpRequest(call.answer,
                  mcp::makeToolError(mcp::ToolErrorCategory::Unavailable, std::u16string(message)),
                  call.toolName, call.started, call.startedJobs,
                  call.trace.investigationId.empty() ? nullptr : &call.trace);
  }
}

}  // namespace qv::app

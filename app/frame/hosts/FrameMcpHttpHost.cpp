#include "app/frame/hosts/FrameMcpHttpHost.h"

#include "app/frame/CMainFrame.h"
#include "app/mcpcalls/McpCallState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

QObject* FrameMcpHttpHost::messageTarget() {
  return &frame_;
}

bool FrameMcpHttpHost::closing() const {
  return frame_.exiting_ || !frame_.workspace_;
}

mcp::SourceRecord FrameMcpHttpHost::windowSource() {
  return frame_.windowSource();
}

void FrameMcpHttpHost::answerHttpCalls(std::u16string_view message) {
  if (!frame_.mcpCalls_) return;
  std::vector<CMainFrame::McpCallState::PendingCall>& pending = frame_.mcpCalls_->pending;
  std::vector<CMainFrame::McpCallState::PendingCall> overHttp;
  for (auto it = pending.begin(); it != pending.end();) {
    if (it->viaHttp) {
      overHttp.push_back(std::move(*it));
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  for (CMainFrame::McpCallState::PendingCall& call : overHttp) {
    call.tool->cancel();
    frame_.logMcpRequest(call.answer, mcp::makeToolError("unavailable", std::u16string(message)),
                         call.toolName, call.started, call.startedJobs,
                         call.trace.investigationId.empty() ? nullptr : &call.trace);
  }
}

void FrameMcpHttpHost::answerIpcQuery(const IpcCommand& call) {
  frame_.answerIpcQuery(call);
}

}  // namespace qv::app

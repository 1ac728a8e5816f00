#include "app/frame/hosts/ai/FrameMcpHttpHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

QObject* FrameMcpHttpHost::messageTarget() {
  return &frame_;
}

bool FrameMcpHttpHost::closing() const {
  return frame_.state().exiting_ || !frame_.state().workspace_;
}

mcp::SourceRecord FrameMcpHttpHost::windowSource() {
  return frame_.mcpCalls().windowSource();
}

void FrameMcpHttpHost::answerHttpCalls(std::u16string_view message) {
  frame_.mcpCalls().answerHttpCalls(message);
}

void FrameMcpHttpHost::answerIpcQuery(const IpcCommand& call) {
  frame_.mcpCalls().answerIpcQuery(call);
}

}  // namespace qv::app

// The window's answers to the tool calls of AI clients.

#include "app/frame/hosts/ai/FrameMcpCallsHost.h"

#include <QPointer>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/framehost/events/FrameMessages.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Workspace* FrameMcpCallsHost::workspace() const {
  return frame_.state().workspace_.get();
}
bool FrameMcpCallsHost::exiting() const {
  return frame_.state().exiting_;
}
std::u16string FrameMcpCallsHost::instanceId() const {
  return frame_.state().windowId_;
}
std::u16string FrameMcpCallsHost::groupId() const {
  return frame_.state().groupId_;
}

JobList& FrameMcpCallsHost::jobList() {
  return frame_.state().jobList_;
}
void FrameMcpCallsHost::refreshJobProgress() {
  frame_.refreshJobProgress();
}
std::function<void()> FrameMcpCallsHost::pendingToolsWaker() {
  return [frame = QPointer<CMainFrame>(&frame_)] {
    if (frame) postFrameMessage(frame, FrameMessage::PollToolCalls);
  };
}

void FrameMcpCallsHost::reloadCustomFormats(bool onlyWhenChanged) {
  frame_.reloadCustomFormats(onlyWhenChanged);
}

void FrameMcpCallsHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}
void FrameMcpCallsHost::openEventLog(const IpcCommand& command) {
  frame_.openEventLog(command);
}

std::optional<mcp::FileWatchProbe> FrameMcpCallsHost::watchProbe(std::uint64_t watchKey) {
  if (!frame_.state().tailMonitor_) return std::nullopt;
  const std::optional<TailWatchStatus> status = frame_.state().tailMonitor_->status(watchKey);
  if (!status) return std::nullopt;
  return mcp::fileWatchProbeOf(*status);
}

}  // namespace qv::app

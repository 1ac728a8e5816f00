#include "app/frame/hosts/ai/FrameInvestigationHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/mcpcalls/McpCallsComponent.h"

namespace qv::app {

QWidget* FrameInvestigationHost::dialogOwner() {
  return &frame_;
}

const JobList& FrameInvestigationHost::jobList() {
  return frame_.state().jobList_;
}

void FrameInvestigationHost::exportReport(ReportExportRequest request) {
  frame_.tableExport().exportReport(std::move(request));
}

Workspace* FrameInvestigationHost::workspace() {
  return frame_.workspace();
}

std::u16string FrameInvestigationHost::instanceId() {
  return frame_.instanceId();
}

void FrameInvestigationHost::installTraceHooks(McpTraceHooks hooks) {
  frame_.mcpCalls().setTraceHooks(std::move(hooks));
}

}  // namespace qv::app

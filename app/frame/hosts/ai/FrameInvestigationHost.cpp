#include "app/frame/hosts/ai/FrameInvestigationHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/tableexport/ExportService.h"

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

}  // namespace qv::app

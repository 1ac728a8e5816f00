/*
 * Gives the jobs panel the window's job lists and workspace, and passes its exports and tab
 * switches on to the window.
 */
#include "app/frame/hosts/panels/FrameJobsHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"

namespace qv::app {

// This is the window's own list, not a copy, so changes made through it are seen everywhere.
JobList& FrameJobsHost::jobList() {
  return frame_.state().jobList_;
}

IndexJobs& FrameJobsHost::indexJobs() {
  return frame_.state().indexJobs_;
}

Workspace* FrameJobsHost::workspace() const {
  return frame_.state().workspace_.get();
}

void FrameJobsHost::refreshJobProgress() {
  frame_.refreshJobProgress();
}

void FrameJobsHost::exportJobs(JobExportRequest request) {
  frame_.tableExport().exportJobs(std::move(request));
}

void FrameJobsHost::activateDocument(std::uint32_t viewId) {
  frame_.activateDocument(viewId);
}

}  // namespace qv::app

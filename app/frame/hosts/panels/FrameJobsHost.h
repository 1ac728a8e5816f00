#pragma once
// The window as the jobs see it: each request goes to the window's own member.

#include "app/jobsview/IJobsHost.h"

namespace qv::app {

class CMainFrame;

class FrameJobsHost final : public IJobsHost {
 public:
  explicit FrameJobsHost(CMainFrame& frame) : frame_(frame) {}

  JobList& jobList() override;
  IndexJobs& indexJobs() override;
  Workspace* workspace() const override;
  void refreshJobProgress() override;
  void exportJobs(JobExportRequest request) override;
  void activateDocument(std::uint32_t viewId) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

#pragma once
// The window as conditional monitoring sees it: its workspace, job list and exit, and the window itself.

#include "app/conditionalmonitoring/IConditionalMonitoringHost.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"

namespace qv::app {

class FrameConditionalMonitoringHost final : public IConditionalMonitoringHost {
 public:
  explicit FrameConditionalMonitoringHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() override { return frame_.state().workspace_.get(); }
  JobList& jobList() override { return frame_.state().jobList_; }
  bool exiting() const override { return frame_.state().exiting_; }
  QWidget& window() override { return frame_; }

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

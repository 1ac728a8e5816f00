#pragma once
// The window as the AI investigation activity sees it: each request goes to the window's own member.

#include "app/investigation/IInvestigationHost.h"

namespace qv::app {

class CMainFrame;

class FrameInvestigationHost final : public IInvestigationHost {
 public:
  explicit FrameInvestigationHost(CMainFrame& frame) : frame_(frame) {}

  QWidget* dialogOwner() override;
  const JobList& jobList() override;
  void exportReport(ReportExportRequest request) override;
  Workspace* workspace() override;
  std::u16string instanceId() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

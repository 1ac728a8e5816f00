#pragma once
// The window as the incidents component sees it: its identity, workspace, job list, dialogs and files.

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/incidents/IIncidentsHost.h"

namespace qv::app {

class FrameIncidentsHost final : public IIncidentsHost {
 public:
  explicit FrameIncidentsHost(CMainFrame& frame) : frame_(frame) {}

  std::u16string windowIdentity() const override { return frame_.state().windowId_; }
  Workspace* workspace() override { return frame_.state().workspace_.get(); }

  JobList& jobList() override { return frame_.state().jobList_; }
  void updateTrayIcon() override { frame_.updateTrayIcon(); }
  QWidget* dialogOwner() override { return &frame_; }
  void bringToFront() override { frame_.bringToFront(); }
  void openRequestedFiles(const IpcCommand& open) override { frame_.openFiles(open); }

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

#pragma once
// The window as the recent lists see it: each request goes to the window's own member.

#include "app/recent/IRecentHost.h"

namespace qv::app {

class CMainFrame;

class FrameRecentHost final : public IRecentHost {
 public:
  explicit FrameRecentHost(CMainFrame& frame) : frame_(frame) {}

  void openFiles(const IpcCommand& command) override;
  void showRequestedFolder(const IpcCommand& command) override;
  bool linkedWindow() const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

#pragma once
// The window as the Explorer panel sees it: each request goes to the window's own member.

#include "app/explorer/IExplorerHost.h"

namespace qv::app {

class CMainFrame;

class FrameExplorerHost final : public IExplorerHost {
 public:
  explicit FrameExplorerHost(CMainFrame& frame) : frame_(frame) {}

  void handleIpcCommand(const IpcCommand& command) override;
  QWidget* dialogOwner() override;
  bool isOpen(const std::u16string& path) const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

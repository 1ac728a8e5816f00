#pragma once
// The window as the Explorer panel sees it: each request goes to the window's own member or to the
// component that owns what the panel's menus lead to.

#include "app/explorer/IExplorerHost.h"

namespace qv::app {

class CMainFrame;

class FrameExplorerHost final : public IExplorerHost {
 public:
  explicit FrameExplorerHost(CMainFrame& frame) : frame_(frame) {}

  void handleIpcCommand(const IpcCommand& command) override;
  QWidget* dialogOwner() override;
  bool isOpen(const std::u16string& path) const override;
  void openInNewSplit(const std::function<void()>& opener) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

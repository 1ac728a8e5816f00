#pragma once
// The window as the terminals see it: each request goes to the window's own member.

#include "app/terminal/ITerminalHost.h"

namespace qv::app {

class CMainFrame;

class FrameTerminalHost final : public ITerminalHost {
 public:
  explicit FrameTerminalHost(CMainFrame& frame) : frame_(frame) {}

  const RenderContext* renderContext() const override;
  std::u16string explorerFolder() const override;
  void showFolderInExplorer(const std::u16string& folder) override;
  void repaintToolPanel() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

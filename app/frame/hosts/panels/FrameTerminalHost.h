#pragma once
// The window as the terminals see it: each request goes to the window's own member.

#include "app/terminal/ITerminalHost.h"

namespace qv::app {

class CMainFrame;

class FrameTerminalHost final : public ITerminalHost {
 public:
  explicit FrameTerminalHost(CMainFrame& frame) : frame_(frame) {}

  const RenderContext* renderContext() const override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

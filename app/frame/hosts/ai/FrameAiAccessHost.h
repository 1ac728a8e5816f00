#pragma once
// The window as the AI access component sees it: each request goes to the window's own member.

#include "app/aiaccess/IAiAccessHost.h"

namespace qv::app {

class CMainFrame;

class FrameAiAccessHost final : public IAiAccessHost {
 public:
  explicit FrameAiAccessHost(CMainFrame& frame) : frame_(frame) {}

  QWidget* dialogOwner() override;
  Workspace* workspace() override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app

#include "app/frame/hosts/ai/FrameAiAccessHost.h"

#include "app/frame/CMainFrame.h"

namespace qv::app {

QWidget* FrameAiAccessHost::dialogOwner() {
  return &frame_;
}

Workspace* FrameAiAccessHost::workspace() {
  return frame_.workspace();
}

}  // namespace qv::app

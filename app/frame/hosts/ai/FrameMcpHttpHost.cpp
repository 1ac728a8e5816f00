#include "app/frame/hosts/ai/FrameMcpHttpHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

QObject* FrameMcpHttpHost::messageTarget() {
  return &frame_;
}

bool FrameMcpHttpHost::closing() const {
  return frame_.state().exiting_ || !frame_.state().workspace_;
}

}  // namespace qv::app

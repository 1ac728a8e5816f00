#include "app/frame/hosts/ai/FrameMcpHttpHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/frame/messages/FirstPaintCall.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

QObject* FrameMcpHttpHost::messageTarget() {
  return &frame_;
}

bool FrameMcpHttpHost::closing() const {
  return frame_.state().exiting_ || !frame_.state().workspace_;
}

bool FrameMcpHttpHost::servicesAwaitFirstFrame() const {
  return FirstPaintCall::askedFor(frame_);
}

}  // namespace qv::app

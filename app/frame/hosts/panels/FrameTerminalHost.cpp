/*
 * Passes the terminals a read-only pointer to the frame's render context.
 */
#include "app/frame/hosts/panels/FrameTerminalHost.h"

#include "app/frame/CMainFrame.h"

namespace qv::app {

const RenderContext* FrameTerminalHost::renderContext() const {
  return frame_.renderContext();
}

}  // namespace qv::app

/*
 * Gives the forensic parts the frame as a widget, its workspace, and its handling of menus and
 * commands, through frame methods alone.
 */
#include "app/frame/hosts/windows/FrameForensicHost.h"

#include "app/frame/CMainFrame.h"

namespace qv::app {

QWidget& FrameForensicHost::window() {
  return frame_;
}

Workspace* FrameForensicHost::workspace() const {
  return frame_.workspace();
}

void FrameForensicHost::watchMenuStates(QMenu& menu) {
  frame_.watchMenuStates(menu);
}

void FrameForensicHost::dispatchCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

}  // namespace qv::app

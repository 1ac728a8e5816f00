/*
 * Gives the status code the strip, workspace and tail monitor as pointers read from the frame's
 * state at the time of the call. Tail state, position and redraws come from the frame's own
 * methods instead.
 */
#include "app/frame/hosts/panels/FrameStatusHost.h"

#include <algorithm>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "ui/base/QtText.h"

namespace qv::app {

CStatusStrip* FrameStatusHost::statusStrip() const {
  return frame_.state().statusStrip_;
}

bool FrameStatusHost::exiting() const {
  return frame_.state().exiting_;
}

Workspace* FrameStatusHost::workspace() const {
  return frame_.state().workspace_.get();
}

TailMonitor* FrameStatusHost::tailMonitor() const {
  // Null while the state holds no monitor; ownership stays with the state.
  return frame_.state().tailMonitor_.get();
}

TabView& FrameStatusHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

CurrentPosition FrameStatusHost::currentPosition() {
  return frame_.currentPosition();
}

void FrameStatusHost::redrawTabStrips() {
  frame_.redrawTabStrips();
}

QWidget* FrameStatusHost::menuParent() {
  return &frame_;
}

void FrameStatusHost::runCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

void FrameStatusHost::trackCommandMenu(QMenu& menu, QPoint screen) {
  frame_.trackCommandMenu(menu, screen);
}

bool FrameStatusHost::showsWindowNumber() const {
  // Either condition is enough. FrameLinkedWindowsHost::takeMainRole assigns Main to role_ without
  // itself clearing start_->linked, so a window started as linked can still show its number after
  // that.
  return frame_.state().role_ == WindowRole::Linked || frame_.state().start_->linked;
}

void FrameStatusHost::setWindowTitle(const std::u16string& title) {
  frame_.setWindowTitle(ui::toQString(title));
}

}  // namespace qv::app

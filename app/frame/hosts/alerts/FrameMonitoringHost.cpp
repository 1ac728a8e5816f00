#include "app/frame/hosts/alerts/FrameMonitoringHost.h"

#include <QTimer>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"

namespace qv::app {

Workspace* FrameMonitoringHost::workspace() const {
  return frame_.state().workspace_.get();
}

TailMonitor* FrameMonitoringHost::tailMonitor() const {
  return frame_.state().tailMonitor_.get();
}

bool FrameMonitoringHost::exiting() const {
  return frame_.state().exiting_;
}

bool FrameMonitoringHost::safeMode() const {
  return frame_.state().start_->global.safeMode;
}

void FrameMonitoringHost::post(std::function<void()> step) {
  QTimer::singleShot(0, &frame_, std::move(step));
}

std::function<void(std::uint32_t)> FrameMonitoringHost::documentChangedPoster() const {
  return [frame = &frame_, alive = frame_.state().alive_](std::uint32_t id) {
    if (alive->load()) postFrameMessage(frame, FrameMessage::DocumentChanged, id);
  };
}

void FrameMonitoringHost::handleIpcCommand(const IpcCommand& command) {
  frame_.handleIpcCommand(command);
}

void FrameMonitoringHost::openFiles(const IpcCommand& command) {
  frame_.openFiles(command);
}

void FrameMonitoringHost::updateTrayIcon() {
  frame_.updateTrayIcon();
}

void FrameMonitoringHost::refreshTabStrips() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->refreshTabStrips();
}

}  // namespace qv::app

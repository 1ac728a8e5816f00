#include "app/frame/hosts/alerts/FrameSeriesHost.h"

#include <QPoint>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Workspace* FrameSeriesHost::workspace() const {
  return frame_.state().workspace_.get();
}

TailMonitor* FrameSeriesHost::tailMonitor() const {
  return frame_.state().tailMonitor_.get();
}

ArchiveMemberJobs* FrameSeriesHost::archiveJobs() const {
  return frame_.state().archiveJobs_.get();
}

bool FrameSeriesHost::exiting() const {
  return frame_.state().exiting_;
}

std::function<void()> FrameSeriesHost::seriesResultsPoster() const {
  return [frame = &frame_, alive = frame_.state().alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::SeriesResults);
  };
}

std::function<void()> FrameSeriesHost::rotationResultsPoster() const {
  return [frame = &frame_, alive = frame_.state().alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::RotationSwitch);
  };
}

bool FrameSeriesHost::tabLive(std::uint32_t viewId) const {
  return frame_.tabLive(viewId);
}

void FrameSeriesHost::storeTailState(std::uint32_t viewId) {
  frame_.storeTailState(viewId);
}

void FrameSeriesHost::forgetTailState(std::uint32_t viewId) {
  frame_.state().tailStates_.erase(viewId);
}

void FrameSeriesHost::pauseTailState(std::uint32_t viewId, std::uint64_t at) {
  if (const auto tail = frame_.state().tailStates_.find(viewId); tail != frame_.state().tailStates_.end()) {
    tail->second.paused = true;
    tail->second.pausedAt = at;
  }
}

void FrameSeriesHost::closeView(std::uint32_t viewId) {
  frame_.closeView(viewId);
}

void FrameSeriesHost::moveTab(std::uint32_t viewId, std::int64_t index) {
  frame_.moveTab(viewId, index);
}

void FrameSeriesHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

QWidget* FrameSeriesHost::menuParent() {
  return &frame_;
}

QPoint FrameSeriesHost::workspacePointOnScreen(QPoint point) const {
  return frame_.state().workspaceView_ != nullptr ? frame_.state().workspaceView_->mapToGlobal(point) : point;
}

void FrameSeriesHost::dispatchCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

void FrameSeriesHost::refreshWorkspaceView() {
  frame_.refreshWorkspaceView();
}

}  // namespace qv::app

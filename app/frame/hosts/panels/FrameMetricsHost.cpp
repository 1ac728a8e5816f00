/*
 * Answers the metrics code by reading the frame's state anew on each call, so no result is cached
 * here. View and command requests are passed on to the frame.
 */
#include "app/frame/hosts/panels/FrameMetricsHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "documents/current/CurrentRecord.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// Null while the state holds no workspace; the smart pointer there keeps ownership.
Workspace* FrameMetricsHost::workspace() const {
  return frame_.state().workspace_.get();
}

CWorkspaceView* FrameMetricsHost::workspaceView() const {
  return frame_.state().workspaceView_;
}

QWidget& FrameMetricsHost::window() {
  return frame_;
}

bool FrameMetricsHost::exiting() const {
  return frame_.state().exiting_;
}

bool FrameMetricsHost::safeMode() const {
  // Needs start_ to be set, as it is dereferenced without a test.
  return frame_.state().start_->global.safeMode;
}

std::u16string FrameMetricsHost::dataFolder() const {
  return frame_.state().start_->paths.dataFolder;
}

void FrameMetricsHost::splitActiveView(bool down) {
  frame_.splitActiveView(down);
}

void FrameMetricsHost::refreshWorkspaceView() {
  frame_.refreshWorkspaceView();
}

void FrameMetricsHost::onViewActivated(std::uint32_t viewId) {
  frame_.onViewActivated(viewId);
}

void FrameMetricsHost::dispatchCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

RecordTime FrameMetricsHost::caretRecordTime() {
  // Holding the shared_ptr keeps the record alive while its time is copied; with no record the
  // result is a default RecordTime.
  const std::shared_ptr<const CurrentRecord> record = frame_.currentRecord();
  return record != nullptr ? record->time : RecordTime{};
}

}  // namespace qv::app

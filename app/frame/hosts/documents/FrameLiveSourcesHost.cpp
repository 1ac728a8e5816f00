/*
 * Gives the live sources the window's workspace, tail monitor and visibility, and carries their
 * changes back into the window. Views are refreshed, kept positions are pulled back inside a
 * source's size, and a stopped read is written into the job list.
 */
#include "app/frame/hosts/documents/FrameLiveSourcesHost.h"

#include <algorithm>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "jobs/joblist/JobList.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Workspace* FrameLiveSourcesHost::workspace() const {
  return frame_.state().workspace_.get();
}

TailMonitor* FrameLiveSourcesHost::tailMonitor() const {
  return frame_.state().tailMonitor_.get();
}

bool FrameLiveSourcesHost::exiting() const {
  return frame_.state().exiting_;
}

// Qt still counts a minimized window as visible, so both tests are needed.
bool FrameLiveSourcesHost::windowShown() const {
  return frame_.isVisible() && !frame_.isMinimized();
}

bool FrameLiveSourcesHost::tabLive(std::uint32_t viewId) const {
  return frame_.tabLive(viewId);
}

void FrameLiveSourcesHost::refreshViewsOfDocument(std::uint32_t documentId, bool relayout) {
  if (frame_.state().workspaceView_ == nullptr) return;
  frame_.state().workspaceView_->refreshViewsOfDocument(documentId);
  if (relayout) frame_.state().workspaceView_->layoutViews();
}

// Only views that already have a tail state are touched; the others are skipped, not given one.
// Needs a workspace to be present.
void FrameLiveSourcesHost::restartTailStates(std::uint32_t documentId, std::uint64_t size) {
  for (const std::uint32_t viewId : frame_.state().workspace_->viewsOfDocument(documentId)) {
    const auto tail = frame_.state().tailStates_.find(viewId);
    if (tail == frame_.state().tailStates_.end()) continue;
    TabView& state = tail->second;
    // Offsets past the given size are cut back to it: with a size of 500, a top of 900 becomes 500
    // and a top of 300 stays.
    state.top = std::min(state.top, size);
    state.topValid = false;
    state.topRow = 0;
    state.caret = std::min(state.caret, size);
    // The anchor takes the caret's value after the cut, so no selection is left between them.
    state.anchor = state.caret;
    state.pausedAt = std::min(state.pausedAt, size);
    state.searchShown = false;
    state.markShown = false;
  }
}

void FrameLiveSourcesHost::noteSourceStopped(const DocumentSession& session) {
  // The open job finished when the first bytes were read; the newest one of this tab's source says how
  // far the reading got.
  JobList& jobs = frame_.jobList();
  // The walk starts at the newest job and stops at the first match, so older archive jobs for the
  // same path keep their status. With no match nothing is revised.
  for (auto job = jobs.jobs().rbegin(); job != jobs.jobs().rend(); ++job) {
    if (job->type != JobType::Archive || job->result.id != session.path()) continue;
    jobs.reviseCompleted(job->id, JobStatus::Failed,
                         format(u"opened, then stopped after {} decompressed: {}",
                                formatByteSize(session.size()), archiveErrorText(session.readStopped())));
    break;
  }
}

void FrameLiveSourcesHost::releaseDocument(std::uint32_t documentId) {
  frame_.state().indexJobs_.documentClosed(frame_.state().jobList_, documentId, preciseNow());
}

}  // namespace qv::app

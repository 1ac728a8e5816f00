/*
 * Serves the tool panel from the frame's state and methods, and gathers the figures about open
 * documents, cache and jobs that it can show. Reading goes straight to the state, while changes to
 * tail state go through the frame. Calls for the workspace view do nothing when there is none.
 */
#include "app/frame/hosts/panels/FrameToolPanelHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "documents/session/DocumentSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

CCenterPane* FrameToolPanelHost::centerPane() const {
  return frame_.state().centerPane_;
}

RenderContext* FrameToolPanelHost::renderContext() const {
  return frame_.state().renderContext_.get();
}

Workspace* FrameToolPanelHost::workspace() const {
  return frame_.state().workspace_.get();
}

QObject* FrameToolPanelHost::window() {
  return &frame_;
}

SystemInternals FrameToolPanelHost::systemInternals() {
  SystemInternals internals;
  if (const Workspace* workspace = frame_.state().workspace_.get()) {
    // An id counts as an open document even if its lookup fails; the bytes need a found entry.
    // Three ids, two of them found with 100 and 50 bytes, add 3 documents and 150 bytes.
    for (std::uint32_t id : workspace->fileDocumentIds()) {
      ++internals.openDocuments;
      if (const DocumentSession* document = workspace->findEntryById(id))
        internals.cacheBytes += document->lineIndexState().memoryBytes;
    }
  }
  // Stands outside the workspace test, so jobs are reported without a workspace too.
  internals.runningJobs = frame_.state().jobList_.activeCount();
  return internals;
}

const TabView* FrameToolPanelHost::knownTailState(std::uint32_t viewId) const {
  // find() does not insert, so asking about an unknown view leaves the map unchanged and returns
  // null.
  const auto tail = frame_.state().tailStates_.find(viewId);
  return tail != frame_.state().tailStates_.end() ? &tail->second : nullptr;
}

TabView& FrameToolPanelHost::tailStateOf(std::uint32_t viewId) {
  return frame_.tailStateOf(viewId);
}

void FrameToolPanelHost::storeTailState(std::uint32_t viewId) {
  frame_.storeTailState(viewId);
}

CurrentPosition FrameToolPanelHost::currentPosition() {
  return frame_.currentPosition();
}

std::shared_ptr<const CurrentRecord> FrameToolPanelHost::currentRecord() {
  return frame_.currentRecord();
}

void FrameToolPanelHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

void FrameToolPanelHost::refreshViewsOfDocument(std::uint32_t documentId) {
  if (frame_.state().workspaceView_ != nullptr)
    frame_.state().workspaceView_->refreshViewsOfDocument(documentId);
}

void FrameToolPanelHost::runCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

}  // namespace qv::app

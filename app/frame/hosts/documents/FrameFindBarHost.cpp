/*
 * Lets the find bar read the window's state and work with the tail state of a view, and keeps
 * nothing of its own.
 */
#include "app/frame/hosts/documents/FrameFindBarHost.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/status/StatusComponent.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

Workspace* FrameFindBarHost::workspace() const {
  return frame_.state().workspace_.get();
}

CWorkspaceView* FrameFindBarHost::workspaceView() const {
  return frame_.state().workspaceView_;
}

bool FrameFindBarHost::exiting() const {
  return frame_.state().exiting_;
}

const QFont& FrameFindBarHost::frameFont() const {
  return frame_.state().frameFont_;
}

// Looks the view up without creating an entry: an unknown id gives null, not a fresh TabView. The
// pointer leads into the window's own map, so it must not be used after the entry is erased.
const TabView* FrameFindBarHost::knownTailState(std::uint32_t viewId) const {
  const auto tail = frame_.state().tailStates_.find(viewId);
  return tail != frame_.state().tailStates_.end() ? &tail->second : nullptr;
}

TailViewTarget FrameFindBarHost::currentDocument(std::uint32_t viewId) {
  return frame_.currentDocument(viewId);
}

void FrameFindBarHost::storeTailState(std::uint32_t viewId) {
  frame_.storeTailState(viewId);
}

std::uint32_t FrameFindBarHost::rowsPerPageOf(std::uint32_t viewId) const {
  return frame_.rowsPerPageOf(viewId);
}

}  // namespace qv::app

// The frame as the owner of the tab group panes: their tabs from the workspace's layout, the facts on
// each tab, and the actions the panes report.

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// Links the tab panes to the workspace: queries look the pane or view up at each call, and actions
// are passed on to the frame's own handlers or the workspace. No copy of the tabs is kept here, so
// an answer holds only until the layout next changes. Without a workspace the queries fall back to
// an empty or default answer, and the two document activations do nothing.
std::optional<PaneTabs> CMainFrame::findPane(std::uint32_t paneId) const {
  if (!state_->workspace_) return std::nullopt;
  const LayoutNode* node = state_->workspace_->layout().findPane(paneId);
  if (node == nullptr) return std::nullopt;
  return PaneTabs{node->pane().tabs, static_cast<std::size_t>(node->pane().active)};
}

void CMainFrame::activateDocument(std::uint32_t viewId) {
  if (state_->workspace_) state_->workspace_->activateDocument(viewId);
}

// Brings an already open document to the front through the first of its views, and returns false
// when it has none or the workspace refuses.
bool CMainFrame::activateDocumentTab(std::uint32_t documentId) {
  Workspace* workspace = state_->workspace_.get();
  if (workspace == nullptr) return false;
  const std::vector<std::uint32_t> views = workspace->viewsOfDocument(documentId);
  if (views.empty() || !workspace->activateDocument(views.front())) return false;
  state_->lastActivatedView_ = views.front();
  refreshWorkspaceView();
  return true;
}

std::u16string CMainFrame::displayNameOf(std::uint32_t viewId) const {
  return state_->workspace_ ? state_->workspace_->displayNameOf(viewId) : std::u16string();
}

// A view that is unknown, or whose document neither lookup finds, counts as a log, so this never
// reports a failure.
DocumentKind CMainFrame::documentKind(std::uint32_t viewId) const {
  const ViewState* view = state_->workspace_ ? state_->workspace_->findView(viewId) : nullptr;
  if (view != nullptr && state_->workspace_->findEntry(view->documentId) != nullptr)
    return DocumentKind::EventLog;
  if (view != nullptr && state_->workspace_->documentById(view->documentId) != nullptr)
    return DocumentKind::Metrics;
  return DocumentKind::Log;
}

bool CMainFrame::tabLive(std::uint32_t viewId) const {
  // The tab's working state wins over the workspace's record, which only catches up when
  // storeTailState runs: a tab just paused there is not live even while its record still says
  // Live.
  if (const auto tail = state_->tailStates_.find(viewId); tail != state_->tailStates_.end())
    return !tail->second.paused;
  const ViewState* view = state_->workspace_ ? state_->workspace_->findView(viewId) : nullptr;
  return view != nullptr && view->paused == FollowState::Live;
}

TabBadges CMainFrame::tabBadges(std::uint32_t viewId) const {
  const std::array<std::uint8_t, 3> markers = tabMarkers(viewId);
  return TabBadges{markers[0] != 0, markers[1] != 0, markers[2]};
}

void CMainFrame::closeTab(std::uint32_t viewId) {
  closeView(viewId);
}

void CMainFrame::startTabDrag(std::uint32_t viewId) {
  beginTabDrag(viewId);
}

void CMainFrame::activatePane(std::uint32_t paneId) {
  onPaneActivated(paneId);
}

void CMainFrame::previousFilesMenu(std::uint32_t viewId, QPoint screen) {
  showPreviousFilesMenu(viewId, screen);
}

}  // namespace qv::app

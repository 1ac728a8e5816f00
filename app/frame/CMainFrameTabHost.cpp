// The frame as the owner of the tab group panes: their tabs from the workspace's layout, the facts on
// each tab, and the actions the panes report.

#include "app/frame/CMainFrame.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

std::optional<PaneTabs> CMainFrame::findPane(std::uint32_t paneId) const {
  if (!workspace_) return std::nullopt;
  const LayoutNode* node = workspace_->layout().findPane(paneId);
  if (node == nullptr) return std::nullopt;
  return PaneTabs{node->pane().tabs, static_cast<std::size_t>(node->pane().active)};
}

void CMainFrame::activateDocument(std::uint32_t viewId) {
  if (workspace_) workspace_->activateDocument(viewId);
}

std::u16string CMainFrame::displayNameOf(std::uint32_t viewId) const {
  return workspace_ ? workspace_->displayNameOf(viewId) : std::u16string();
}

DocumentKind CMainFrame::documentKind(std::uint32_t viewId) const {
  const ViewState* view = workspace_ ? workspace_->findView(viewId) : nullptr;
  if (view != nullptr && workspace_->findEntry(view->documentId) != nullptr) return DocumentKind::EventLog;
  if (view != nullptr && workspace_->documentById(view->documentId) != nullptr) return DocumentKind::Metrics;
  return DocumentKind::Log;
}

bool CMainFrame::tabLive(std::uint32_t viewId) const {
  if (const auto tail = tailStates_.find(viewId); tail != tailStates_.end()) return !tail->second.paused;
  const ViewState* view = workspace_ ? workspace_->findView(viewId) : nullptr;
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

// The tail and event-log views that show a tab, found by the tab's id across the panes.

#include <algorithm>

#include "app/eventtab/EventTabsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kRowsWithoutView = 40;

}  // namespace

CTailView* CMainFrame::findTailViewOf(std::uint32_t viewId) const {
  if (workspaceView_ == nullptr || !workspace_) return nullptr;
  for (const std::uint32_t paneId : workspace_->layout().paneIds()) {
    const LogPaneView* pane = workspaceView_->logViewOf(paneId);
    CTailView* view = pane != nullptr ? pane->tailView() : nullptr;
    if (view != nullptr && view->viewId() == viewId) return view;
  }
  return nullptr;
}

CTailView* CMainFrame::activeTailView() const {
  const ViewState* active = activeView();
  return active != nullptr ? findTailViewOf(active->viewId) : nullptr;
}

std::uint32_t CMainFrame::rowsPerPageOf(std::uint32_t viewId) const {
  if (const CTailView* view = findTailViewOf(viewId)) return std::max(1U, view->rowsPerPage());
  if (const CEventLogView* view = eventTabs_->findEventLogViewOf(viewId))
    return std::max(1U, view->rowsPerPage());
  return kRowsWithoutView;
}

}  // namespace qv::app

// How a tab's find reaches the window: WM_APP + 3 (a find or count job of a view made progress or
// ended) takes the outcome into the view, moves the view to a new match and refreshes the find bar's
// status line from the tab's find state and match count.

#include <algorithm>

#include "app/eventtab/EventTabsComponent.h"
#include "app/findbar/CSearchBar.h"
#include "app/findbar/FindStatusText.h"
#include "app/frame/CMainFrame.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Carries the outcome of a view's find from the workspace to the window. A job message enters by
// view id, the workspace updates that view's state, and the status line is then rebuilt from the
// state rather than from the message. The find commands rebuild it the same way when the bar
// changes tabs. The lookups at the end map a view id to the control showing it, which may not
// exist.
constexpr std::uint32_t kRowsWithoutView = 40;

}  // namespace

void CMainFrame::OnDocumentStateChanged(std::uint32_t viewId) {
  if (!workspace_ || exiting_) return;
  const ViewState* view = workspace_->findView(viewId);
  if (view == nullptr) return;
  // Must be read before finishFind, which updates the state this pointer sees. Only a message that
  // takes the view from Searching to Found moves it; a later count message finds it already Found
  // and leaves the user's scroll position alone.
  const bool wasSearching = view->findState == FindState::Searching;
  const bool finishing = workspace_->finishFind(viewId, 0);
  const bool moved = finishing && wasSearching && view->findState == FindState::Found && view->findMatch;
  const ViewState* active = workspace_->activeView();
  // The bar shows the active tab only, but a match found in a background tab is still revealed in
  // that tab below.
  if (active != nullptr && active->viewId == viewId) findStatusText(viewId);
  if (!moved) return;
  revealFoundMatch(viewId);
  if (workspaceView_ != nullptr) workspaceView_->arrange();
  updateStatusStrip();
}

void CMainFrame::findStatusText(std::uint32_t viewId) {
  if (!searchBar_ || !workspace_) return;
  const ViewState* view = workspace_->findView(viewId);
  if (view == nullptr) return searchBar_->setStatusText({}, false, {});
  FindStatusFacts facts;
  facts.state = static_cast<std::uint8_t>(view->findState);
  facts.message = view->findStatus;
  facts.progress = view->findProgress;
  facts.waitingForReader = view->findWaiting;
  facts.wrapped = view->findWrapped;
  // Event tabs report the matched field and leave the count facts at their defaults; other tabs
  // report the match count, plus the match's ordinal, looked up by its start offset, once there is
  // a match.
  if (workspace_->findEntry(view->documentId) != nullptr) {
    if (view->eventMatchHighlight && view->eventMatch) facts.eventField = view->eventMatch->field;
  } else {
    const Workspace::MatchCountState count = workspace_->matchCountOf(viewId);
    facts.countRunning = count.running;
    facts.countDone = count.done;
    facts.countTotal = count.total;
    facts.countProgress = count.progress;
    facts.countIncomplete = count.incomplete;
    facts.countReason = count.reason;
    facts.countWaitingForReader = count.waitingForReader;
    if (view->findMatch) facts.ordinal = workspace_->matchIndexOf(viewId, view->findMatch->start);
  }
  const FindStatusLine line = findStatusLine(facts);
  searchBar_->setStatusText(line.text, line.isError, line.tooltip);
}

// Null when no pane's tail view currently has this view id, so callers must check.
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

// Never returns 0: a control reporting 0 rows gives 1, and a view without a control gives 40.
std::uint32_t CMainFrame::rowsPerPageOf(std::uint32_t viewId) const {
  if (const CTailView* view = findTailViewOf(viewId)) return std::max(1U, view->rowsPerPage());
  if (const CEventLogView* view = eventTabs_->findEventLogViewOf(viewId))
    return std::max(1U, view->rowsPerPage());
  return kRowsWithoutView;
}

}  // namespace qv::app

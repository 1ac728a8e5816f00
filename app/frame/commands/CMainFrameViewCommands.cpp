// The commands that act on the active tab, its pane and its log view: closing other tabs, splits, tab
// and pane stepping, following and pausing, going to either end, display options, and opening an entry
// of the recent lists.

#include <QApplication>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/session/SessionComponent.h"
#include "app/shell/CShellLayout.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/logview/CTailView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/base/Format.h"
#include "core/diagnostics/PerfClock.h"
#include "core/log/AppLog.h"
#include "documents/session/DocumentSession.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolview/IToolView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The tail view that shows `viewId` in its pane, when that pane's window exists.
CTailView* tailViewShowing(CWorkspaceView* workspaceView, const Workspace& workspace, std::uint32_t viewId) {
  if (workspaceView == nullptr) return nullptr;
  const LeafLookup leaf = workspace.layout().findLeafOf(viewId);
  if (!leaf.found) return nullptr;
  const LogPaneView* pane = workspaceView->logViewOf(leaf.paneId);
  if (pane == nullptr || pane->viewId() != viewId) return nullptr;
  return pane->tailView();
}

// (n + (k + step) mod n) mod n, so both directions wrap around.
std::size_t wrappedIndexOf(std::size_t current, int step, std::size_t count) {
  const auto n = static_cast<std::int64_t>(count);
  return static_cast<std::size_t>((n + (static_cast<std::int64_t>(current) + step) % n) % n);
}

}  // namespace

ViewState* CMainFrame::activeView() const {
  return state_->workspace_ ? state_->workspace_->activeView() : nullptr;
}

DocumentSession* CMainFrame::activeDocument() const {
  const ViewState* view = activeView();
  return view != nullptr ? state_->workspace_->findEntryById(view->documentId) : nullptr;
}

void CMainFrame::closeOtherViews(bool toTheRight) {
  const ViewState* active = activeView();
  if (active == nullptr) return;
  const std::uint32_t keep = active->viewId;
  const LeafLookup leaf = state_->workspace_->layout().findLeafOf(keep);
  if (!leaf.found) return;
  // Copied: closing a tab changes the pane's list.
  const std::vector<std::uint32_t> tabs = state_->workspace_->layout().findPane(leaf.paneId)->pane().tabs;
  bool afterActive = false;
  for (const std::uint32_t viewId : tabs) {
    if (viewId == keep) {
      afterActive = true;
      continue;
    }
    if (toTheRight && !afterActive) continue;
    closeView(viewId);
  }
  state_->workspace_->activateDocument(keep);
  refreshWorkspaceView();
}

void CMainFrame::splitActiveView(bool down) {
  const ViewState* active = activeView();
  if (active == nullptr) return;
  storeTailState(active->viewId);
  // At a limit of the workspace file the split is refused, and the user is told why.
  const std::uint32_t paneId = state_->workspace_->layout().findLeafOf(active->viewId).paneId;
  Checked<void> allowed = state_->workspace_->checkSplit(paneId);
  if (allowed) allowed = state_->workspace_->checkNewTab();
  if (!allowed) {
    setStatus(allowed.problem(), true);
    return;
  }
  const std::optional<std::uint32_t> copy = state_->workspace_->splitView(active->viewId, down ? 1 : 0);
  if (!copy) return;
  refreshWorkspaceView();
  if (CTailView* view = tailViewShowing(state_->workspaceView_, *state_->workspace_, *copy)) view->setFocus();
}

void CMainFrame::closeSplit() {
  if (!state_->workspace_) return;
  const std::vector<std::uint32_t> panes = state_->workspace_->layout().paneIds();
  if (panes.size() < 2) return;
  const std::uint32_t from = state_->workspace_->activePaneId();
  const std::uint32_t into = panes.front() != from ? panes.front() : panes[1];
  const LayoutNode* source = state_->workspace_->layout().findPane(from);
  const std::vector<std::uint32_t> tabs =
      source != nullptr ? source->pane().tabs : std::vector<std::uint32_t>{};
  WorkspaceTarget target;
  target.paneId = into;
  for (const std::uint32_t viewId : tabs) state_->workspace_->moveTab(viewId, target);
  if (state_->workspace_->layout().findPane(from) != nullptr) state_->workspace_->removeEmptyPane(from);
  state_->workspace_->activatePane(into);
  state_->workspace_->refreshDisplayNames();
  refreshWorkspaceView();
}

void CMainFrame::stepTab(int step) {
  if (!state_->workspace_) return;
  const LayoutNode* pane = state_->workspace_->layout().findPane(state_->workspace_->activePaneId());
  if (pane == nullptr || pane->pane().tabs.size() < 2) return;
  const LayoutPane& tabs = pane->pane();
  const std::uint32_t chosen = tabs.tabs[wrappedIndexOf(tabs.active, step, tabs.tabs.size())];
  const ViewState* before = state_->workspace_->activeView();
  const std::uint32_t previous = before != nullptr ? before->viewId : 0;
  if (!state_->workspace_->activateDocument(chosen)) return;
  components_->status_->dropStatusOfTab(previous, chosen);
  state_->lastActivatedView_ = chosen;
  refreshWorkspaceView();
  if (CTailView* view = tailViewShowing(state_->workspaceView_, *state_->workspace_, chosen))
    view->setFocus();
}

void CMainFrame::focusNextPane(int step) {
  // The focus ring: the workspace view always, the bottom tool panel while it is shown, the Inspector
  // while it is shown and not collapsed. (The Explorer panel that would lead the ring does not exist.)
  struct RingEntry {
    QWidget* window;
    std::function<void()> focus;
  };
  std::vector<RingEntry> ring;
  if (state_->workspaceView_ != nullptr)
    ring.push_back({state_->workspaceView_, [this] { state_->workspaceView_->focusActiveView(); }});
  if (state_->settings_.bottomPanel.visible && components_->bottomPanel_->toolPanel() != nullptr &&
      components_->bottomPanel_->toolPanel()->isVisible()) {
    ring.push_back({components_->bottomPanel_->toolPanel(), [this] {
                      IToolView* view = components_->bottomPanel_->toolPanel()->currentView();
                      if (view != nullptr && view->window() != nullptr)
                        view->window()->setFocus(Qt::OtherFocusReason);
                      else
                        components_->bottomPanel_->toolPanel()->setFocus(Qt::OtherFocusReason);
                    }});
  }
  if (QWidget* inspector = state_->shellLayout_ != nullptr ? state_->shellLayout_->sidePanel(1) : nullptr;
      state_->settings_.window.inspector && !state_->settings_.window.inspectorCollapsed &&
      inspector != nullptr && inspector->isVisible())
    ring.push_back({inspector, [inspector] { inspector->setFocus(Qt::OtherFocusReason); }});
  if (ring.empty()) return;
  const QWidget* focused = QApplication::focusWidget();
  std::size_t current = 0;  // the workspace view when no entry holds the focus
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (focused != nullptr && (focused == ring[i].window || ring[i].window->isAncestorOf(focused)))
      current = i;
  ring[wrappedIndexOf(current, step, ring.size())].focus();
}

void CMainFrame::setLiveMode(int mode) {
  const ViewState* active = activeView();
  DocumentSession* document = activeDocument();
  if (active == nullptr || document == nullptr || !document->isOpen()) return;
  const std::uint32_t viewId = active->viewId;
  TabView& tail = tailStateOf(viewId);
  const bool goLive = mode == 1 || (mode == 2 && tail.paused);
  if (goLive) {
    tail.paused = false;
    if (CTailView* view = tailViewShowing(state_->workspaceView_, *state_->workspace_, viewId)) {
      view->goToEnd();
    } else {
      // Settled at the end of the document when the view first paints.
      tail.topValid = false;
    }
  } else if (!tail.paused) {
    tail.paused = true;
    tail.pausedAt = document->scanner().dataEnd();
  }
  storeTailState(viewId);
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->refreshViewsOfDocument(active->documentId);
  components_->status_->updateStatusStrip();
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->refreshTabStrips();
  components_->session_->scheduleWorkspaceSave();
}

void CMainFrame::moveActiveTabBeside(TabPlacement placement) {
  const ViewState* active = activeView();
  if (active == nullptr || state_->exiting_) return;
  const std::uint32_t viewId = active->viewId;
  const LeafLookup leaf = state_->workspace_->layout().findLeafOf(viewId);
  if (!leaf.found) return;
  // The new pane must fit the workspace file like any split, so that the layout reads back.
  if (const Checked<void> allowed = state_->workspace_->checkSplit(leaf.paneId); !allowed) {
    setStatus(allowed.problem(), true);
    return;
  }
  storeTailState(viewId);
  WorkspaceTarget target;
  target.paneId = leaf.paneId;
  target.placement = placement;
  if (moveTabInWindow(viewId, target) == TabMoveResult::NothingToDo)
    setStatus(
        u"The only tab of a pane cannot move beside itself - split it first, or move it to another pane");
}

TabMoveResult CMainFrame::moveTabInWindow(std::uint32_t viewId, const WorkspaceTarget& target) {
  if (!state_->workspace_ || state_->exiting_) return TabMoveResult::Refused;
  const std::int64_t started = perfCounterNow();
  const TabMoveResult moved = state_->workspace_->moveTab(viewId, target);
  if (moved != TabMoveResult::Moved) return moved;
  const std::uint64_t layoutMicros = qpcMicrosSince(started);
  const std::int64_t realising = perfCounterNow();
  state_->lastActivatedView_ = viewId;
  refreshWorkspaceView();
  onViewActivated(viewId);
  if (CTailView* view = tailViewShowing(state_->workspaceView_, *state_->workspace_, viewId))
    view->setFocus();
  else if (state_->workspaceView_ != nullptr)
    state_->workspaceView_->focusActiveView();
  appLogDebug(LogCategory::Application,
              format(u"Tab moved: layout {} us, panes realised {} us: {}", layoutMicros,
                     qpcMicrosSince(realising), state_->workspace_->layout().describe()));
  return TabMoveResult::Moved;
}

void CMainFrame::goToDocumentEdge(bool end) {
  const ViewState* active = activeView();
  if (active == nullptr) return;
  if (CTailView* view = tailViewShowing(state_->workspaceView_, *state_->workspace_, active->viewId)) {
    // The page and the caret both go: the caret at the data's start, or at its end on the last
    // line (where a LIVE view keeps following), with no selection left.
    end ? view->goToEnd() : view->goToStart();
    view->moveCaret(end ? CaretMovement::DocumentEnd : CaretMovement::DocumentStart, false);
  }
}

void CMainFrame::toggleViewOption(bool lineNumbers) {
  ViewState* active = activeView();
  if (active == nullptr) {
    // Without a tab the choice is the one for new views.
    bool& option =
        lineNumbers ? state_->settings_.viewer.lineNumbers : state_->settings_.viewer.observationTime;
    option = !option;
    scheduleSettingsSave();
    return;
  }
  TabView& tail = tailStateOf(active->viewId);
  // The choice of this view is also the one for new views.
  if (lineNumbers) {
    tail.showLineNumbers = !tail.showLineNumbers;
    active->lineNumbers = tail.showLineNumbers;
    state_->settings_.viewer.lineNumbers = tail.showLineNumbers;
  } else {
    tail.showObservationTime = !tail.showObservationTime;
    active->observationTime = tail.showObservationTime;
    state_->settings_.viewer.observationTime = tail.showObservationTime;
  }
  state_->workspace_->setSettings(state_->settings_);
  scheduleSettingsSave();
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->refreshViewsOfDocument(active->documentId);
  components_->session_->scheduleWorkspaceSave();
}

bool CMainFrame::dispatchViewCommand(std::uint16_t id) {
  ViewState* active = activeView();
  switch (id) {
    case cmd::kGoToBeginning:
    case cmd::kGoToEnd:
      goToDocumentEdge(id == cmd::kGoToEnd);
      return true;
    case cmd::kLineNumbers:
    case cmd::kObservationTime:
      toggleViewOption(id == cmd::kLineNumbers);
      return true;
    case cmd::kWordWrap:
      if (active == nullptr) return true;
      {
        TabView& tail = tailStateOf(active->viewId);
        tail.wrap = !tail.wrap;
        tail.hScroll = 0;
        tail.topRow = 0;
        state_->settings_.viewer.wordWrap = tail.wrap;
        state_->workspace_->setSettings(state_->settings_);
        storeTailState(active->viewId);
        scheduleSettingsSave();
        if (state_->workspaceView_ != nullptr)
          state_->workspaceView_->refreshViewsOfDocument(active->documentId);
        if (CTailView* shown = findTailViewOf(active->viewId)) shown->reanchorAfterWrapChange();
        components_->session_->scheduleWorkspaceSave();
      }
      return true;
    case cmd::kHighlightCurrentLine:
      state_->settings_.viewer.highlightCurrentLine = !state_->settings_.viewer.highlightCurrentLine;
      scheduleSettingsSave();
      if (state_->workspaceView_ != nullptr) state_->workspaceView_->repaintAllViews();
      return true;
    default:
      return false;
  }
}

void CMainFrame::setEncoding(std::uint8_t choice) {
  const ViewState* active = activeView();
  DocumentSession* document = activeDocument();
  if (active == nullptr || document == nullptr) return;
  const std::uint32_t documentId = active->documentId;
  document->setEncoding(choice);
  // Positions, finds and counts were of the old decoding: every view starts over within the size, on a
  // whole unit of the new one, in the workspace's record and in the frame's own positions.
  state_->workspace_->resetViewsOfDocument(documentId, true);
  const std::uint64_t size = document->size();
  const std::uint64_t start = document->scanner().dataStart();
  const std::uint64_t unit = std::max<std::uint64_t>(document->scanner().unitSize(), 1);
  const auto onUnit = [&](std::uint64_t position) {
    position = std::clamp(position, std::min(start, size), size);
    return position - (position - std::min(start, size)) % unit;
  };
  for (const std::uint32_t viewId : state_->workspace_->viewsOfDocument(documentId)) {
    const auto tail = state_->tailStates_.find(viewId);
    if (tail == state_->tailStates_.end()) continue;
    TabView& state = tail->second;
    state.caret = onUnit(state.caret);
    state.anchor = state.caret;
    state.top = onUnit(state.top);
    state.topValid = false;
    state.topRow = 0;
    state.pausedAt = std::min(state.pausedAt, size);
    state.searchShown = false;
    state.markShown = false;
    storeTailState(viewId);
  }
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->refreshViewsOfDocument(documentId);
  components_->status_->updateStatusStrip();
}

}  // namespace qv::app

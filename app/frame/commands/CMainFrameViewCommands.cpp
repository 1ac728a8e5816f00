// The commands that act on the active tab, its pane and its log view: closing other tabs, splits, tab
// and pane stepping, following and pausing, going to either end, display options, and opening an entry
// of the recent lists.

#include <QApplication>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/inspectorfacts/InspectorComponent.h"
#include "app/linked/LinkedWindowsComponent.h"
#include "app/session/SessionComponent.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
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
  return workspace_ ? workspace_->activeView() : nullptr;
}

DocumentSession* CMainFrame::activeDocument() const {
  const ViewState* view = activeView();
  return view != nullptr ? workspace_->findEntryById(view->documentId) : nullptr;
}

void CMainFrame::closeOtherViews(bool toTheRight) {
  const ViewState* active = activeView();
  if (active == nullptr) return;
  const std::uint32_t keep = active->viewId;
  const LeafLookup leaf = workspace_->layout().findLeafOf(keep);
  if (!leaf.found) return;
  // Copied: closing a tab changes the pane's list.
  const std::vector<std::uint32_t> tabs = workspace_->layout().findPane(leaf.paneId)->pane().tabs;
  bool afterActive = false;
  for (const std::uint32_t viewId : tabs) {
    if (viewId == keep) {
      afterActive = true;
      continue;
    }
    if (toTheRight && !afterActive) continue;
    closeView(viewId);
  }
  workspace_->activateDocument(keep);
  refreshWorkspaceView();
}

void CMainFrame::splitActiveView(bool down) {
  const ViewState* active = activeView();
  if (active == nullptr) return;
  storeTailState(active->viewId);
  // At a limit of the workspace file the split is refused, and the user is told why.
  const std::uint32_t paneId = workspace_->layout().findLeafOf(active->viewId).paneId;
  std::optional<std::u16string> refusal = workspace_->splitRefusal(paneId);
  if (!refusal) refusal = workspace_->tabRefusal();
  if (refusal) {
    setStatus(*refusal, true);
    return;
  }
  const std::optional<std::uint32_t> copy = workspace_->splitView(active->viewId, down ? 1 : 0);
  if (!copy) return;
  refreshWorkspaceView();
  if (CTailView* view = tailViewShowing(workspaceView_, *workspace_, *copy)) view->setFocus();
}

void CMainFrame::closeSplit() {
  if (!workspace_) return;
  const std::vector<std::uint32_t> panes = workspace_->layout().paneIds();
  if (panes.size() < 2) return;
  const std::uint32_t from = workspace_->activePaneId();
  const std::uint32_t into = panes.front() != from ? panes.front() : panes[1];
  const LayoutNode* source = workspace_->layout().findPane(from);
  const std::vector<std::uint32_t> tabs =
      source != nullptr ? source->pane().tabs : std::vector<std::uint32_t>{};
  WorkspaceTarget target;
  target.paneId = into;
  for (const std::uint32_t viewId : tabs) workspace_->moveTab(viewId, target);
  if (workspace_->layout().findPane(from) != nullptr) workspace_->removeEmptyPane(from);
  workspace_->activatePane(into);
  workspace_->refreshDisplayNames();
  refreshWorkspaceView();
}

void CMainFrame::stepTab(int step) {
  if (!workspace_) return;
  const LayoutNode* pane = workspace_->layout().findPane(workspace_->activePaneId());
  if (pane == nullptr || pane->pane().tabs.size() < 2) return;
  const LayoutPane& tabs = pane->pane();
  const std::uint32_t chosen = tabs.tabs[wrappedIndexOf(tabs.active, step, tabs.tabs.size())];
  const ViewState* before = workspace_->activeView();
  const std::uint32_t previous = before != nullptr ? before->viewId : 0;
  if (!workspace_->activateDocument(chosen)) return;
  status_->dropStatusOfTab(previous, chosen);
  lastActivatedView_ = chosen;
  refreshWorkspaceView();
  if (CTailView* view = tailViewShowing(workspaceView_, *workspace_, chosen)) view->setFocus();
}

void CMainFrame::stepPane(int step) {
  // The focus ring: the workspace view always, the bottom tool panel while it is shown, the Inspector
  // while it is shown and not collapsed. (The Explorer panel that would lead the ring does not exist.)
  struct RingEntry {
    QWidget* window;
    std::function<void()> focus;
  };
  std::vector<RingEntry> ring;
  if (workspaceView_ != nullptr)
    ring.push_back({workspaceView_, [this] { workspaceView_->focusActiveView(); }});
  if (settings_.bottomPanel.visible && bottomPanel_->toolPanel() != nullptr &&
      bottomPanel_->toolPanel()->isVisible()) {
    ring.push_back({bottomPanel_->toolPanel(), [this] {
                      IToolView* view = bottomPanel_->toolPanel()->currentView();
                      if (view != nullptr && view->window() != nullptr)
                        view->window()->setFocus(Qt::OtherFocusReason);
                      else
                        bottomPanel_->toolPanel()->setFocus(Qt::OtherFocusReason);
                    }});
  }
  if (CInspectorPanel* inspector = inspector_->inspectorPanel();
      settings_.window.inspector && !settings_.window.inspectorCollapsed && inspector != nullptr &&
      inspector->isVisible())
    ring.push_back({inspector, [inspector] { inspector->setFocus(Qt::OtherFocusReason); }});
  if (ring.empty()) return;
  const QWidget* focused = QApplication::focusWidget();
  std::size_t current = 0;  // the workspace view when no entry holds the focus
  for (std::size_t i = 0; i < ring.size(); ++i)
    if (focused != nullptr && (focused == ring[i].window || ring[i].window->isAncestorOf(focused)))
      current = i;
  ring[wrappedIndexOf(current, step, ring.size())].focus();
}

void CMainFrame::setActiveLiveState(int mode) {
  const ViewState* active = activeView();
  DocumentSession* document = activeDocument();
  if (active == nullptr || document == nullptr || !document->isOpen()) return;
  const std::uint32_t viewId = active->viewId;
  TailViewState& tail = tailStateOf(viewId);
  const bool goLive = mode == 0 || (mode == 2 && tail.paused);
  if (goLive) {
    tail.paused = false;
    if (CTailView* view = tailViewShowing(workspaceView_, *workspace_, viewId)) {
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
  if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(active->documentId);
  status_->updateStatusStrip();
  if (workspaceView_ != nullptr) workspaceView_->refreshTabStrips();
  session_->scheduleWorkspaceSave();
}

void CMainFrame::moveActiveTabBeside(TabPlacement placement) {
  const ViewState* active = activeView();
  if (active == nullptr || exiting_) return;
  const std::uint32_t viewId = active->viewId;
  const LeafLookup leaf = workspace_->layout().findLeafOf(viewId);
  if (!leaf.found) return;
  // The new pane must fit the workspace file like any split, so that the layout reads back.
  if (std::optional<std::u16string> refusal = workspace_->splitRefusal(leaf.paneId)) {
    setStatus(*refusal, true);
    return;
  }
  storeTailState(viewId);
  WorkspaceTarget target;
  target.paneId = leaf.paneId;
  target.placement = placement;
  if (moveTab(viewId, target) == TabMoveResult::NothingToDo)
    setStatus(
        u"The only tab of a pane cannot move beside itself - split it first, or move it to another pane");
}

TabMoveResult CMainFrame::moveTab(std::uint32_t viewId, const WorkspaceTarget& target) {
  if (!workspace_ || exiting_) return TabMoveResult::Refused;
  const std::int64_t started = perfCounterNow();
  const TabMoveResult moved = workspace_->moveTab(viewId, target);
  if (moved != TabMoveResult::Moved) return moved;
  const std::uint64_t layoutMicros = qpcMicrosSince(started);
  const std::int64_t realising = perfCounterNow();
  lastActivatedView_ = viewId;
  refreshWorkspaceView();
  onViewActivated(viewId);
  if (CTailView* view = tailViewShowing(workspaceView_, *workspace_, viewId))
    view->setFocus();
  else if (workspaceView_ != nullptr)
    workspaceView_->focusActiveView();
  linkedWindows().scheduleLinkedRefresh();
  appLogDebug(LogCategory::Application,
              format(u"Tab moved: layout {} us, panes realised {} us: {}", layoutMicros,
                     qpcMicrosSince(realising), workspace_->layout().describe()));
  return TabMoveResult::Moved;
}

bool CMainFrame::dispatchViewCommand(std::uint16_t id) {
  ViewState* active = activeView();
  switch (id) {
    case cmd::kGoToBeginning:
    case cmd::kGoToEnd:
      if (active == nullptr) return true;
      if (CTailView* view = tailViewShowing(workspaceView_, *workspace_, active->viewId)) {
        // The page and the caret both go: the caret at the data's start, or at its end on the last
        // line (where a LIVE view keeps following), with no selection left.
        const bool end = id == cmd::kGoToEnd;
        end ? view->goToEnd() : view->goToStart();
        view->moveCaret(end ? CaretMovement::DocumentEnd : CaretMovement::DocumentStart, false);
      }
      return true;
    case 40044:
    case 40045:
      if (active == nullptr) {
        // Without a tab the choice is the one for new views.
        bool& option = id == 40044 ? settings_.viewer.lineNumbers : settings_.viewer.observationTime;
        option = !option;
        timers_.start(4, kSettingsSaveDelayMs);
        return true;
      }
      {
        TailViewState& tail = tailStateOf(active->viewId);
        // The choice of this view is also the one for new views.
        if (id == 40044) {
          tail.showLineNumbers = !tail.showLineNumbers;
          active->lineNumbers = tail.showLineNumbers;
          settings_.viewer.lineNumbers = tail.showLineNumbers;
        } else {
          tail.showObservationTime = !tail.showObservationTime;
          active->observationTime = tail.showObservationTime;
          settings_.viewer.observationTime = tail.showObservationTime;
        }
        workspace_->setSettings(settings_);
        timers_.start(4, kSettingsSaveDelayMs);
        if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(active->documentId);
        session_->scheduleWorkspaceSave();
      }
      return true;
    case cmd::kWordWrap:
      if (active == nullptr) return true;
      {
        TailViewState& tail = tailStateOf(active->viewId);
        tail.wrap = !tail.wrap;
        tail.hScroll = 0;
        tail.topRow = 0;
        settings_.viewer.wordWrap = tail.wrap;
        workspace_->setSettings(settings_);
        storeTailState(active->viewId);
        timers_.start(4, kSettingsSaveDelayMs);
        if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(active->documentId);
        session_->scheduleWorkspaceSave();
      }
      return true;
    case 40331:
      settings_.viewer.highlightCurrentLine = !settings_.viewer.highlightCurrentLine;
      timers_.start(4, kSettingsSaveDelayMs);
      if (workspaceView_ != nullptr) workspaceView_->repaintAllViews();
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
  workspace_->resetViewsOfDocument(documentId, true);
  const std::uint64_t size = document->size();
  const std::uint64_t start = document->scanner().dataStart();
  const std::uint64_t unit = std::max<std::uint64_t>(document->scanner().unitSize(), 1);
  const auto onUnit = [&](std::uint64_t position) {
    position = std::clamp(position, std::min(start, size), size);
    return position - (position - std::min(start, size)) % unit;
  };
  for (const std::uint32_t viewId : workspace_->viewsOfDocument(documentId)) {
    const auto tail = tailStates_.find(viewId);
    if (tail == tailStates_.end()) continue;
    TailViewState& state = tail->second;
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
  if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(documentId);
  status_->updateStatusStrip();
}

}  // namespace qv::app

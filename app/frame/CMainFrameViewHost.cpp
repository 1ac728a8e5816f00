// The frame as the host of the document views: what a log view paints from, and what the frame does
// when a view reports an activation, a change of state, a move of the caret, or asks for a menu.

#include <QMenu>

#include <algorithm>

#include "alerts/engine/AlertEngine.h"
#include "app/alerts/AlertsComponent.h"
#include "app/eventtab/IEventTabWindow.h"
#include "app/formats/FormatMenu.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/framehost/peers/ITabFacts.h"
#include "app/metrics/IMetricsTabs.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/session/SessionComponent.h"
#include "app/status/StatusComponent.h"
#include "app/tabfacts/FileTabTooltip.h"
#include "app/views/logview/CTailView.h"
#include "app/views/logview/TailNotice.h"
#include "app/views/menu/LogViewMenu.h"
#include "app/views/recordpane/RecordViews.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "app/workspaceview/LogPaneView.h"
#include "core/log/AppLog.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "ui/fonts/ViewFonts.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
// Gives the log views what they paint and turns their reports into changes of the workspace. Each
// tab's working state sits in tailStates_: tailStateOf fills it from the workspace's ViewState on
// first use, storeTailState writes it back, and closeView erases it. Reports of activation, state
// and caret are ignored without a workspace or while the window is exiting. An activation changes
// the workspace first, then the pane shown as active, and notifies listeners last, so that they
// meet the new state.
bool CMainFrame::notificationsOff() const {
  return !state_->workspace_ || state_->exiting_;
}

// On the first use the workspace must exist and know the view, since its record is read without a
// test; callers look the view up beforehand. Later calls return the stored state and ignore the
// record. The reference is dead once closeView erases the entry.
TabView& CMainFrame::tailStateOf(std::uint32_t viewId) {
  auto [it, inserted] = state_->tailStates_.try_emplace(viewId);
  TabView& tail = it->second;
  if (inserted) {
    // The first use of a view: its place comes from the workspace's record of it.
    const ViewState* view = state_->workspace_->findView(viewId);
    tail.viewId = viewId;
    tail.documentId = view->documentId;
    tail.top = view->top;
    tail.hScroll = view->hScroll;
    tail.paused = view->paused == FollowState::Paused;
    tail.pausedAt = view->pausePoint;
    tail.caret = view->caret;
    tail.anchor = view->anchor;
    tail.showLineNumbers = view->lineNumbers;
    tail.showObservationTime = view->observationTime;
    tail.wrap = view->wordWrap;
    tail.tabWidth = state_->settings_.viewer.tabWidth;
    // A live view settles its top at the end of the document when it first paints, and its caret
    // follows the end unless the workspace placed it.
    tail.topValid = tail.paused;
    // A live tab recorded with caret and anchor at 0 follows the end; one with its caret at 120
    // keeps that place.
    tail.caretAtEnd = !tail.paused && tail.caret == 0 && tail.anchor == 0;
  }
  return tail;
}

// Copies the tab's working state into the workspace's record, which is what outlives the view. A
// tab with no working state yet is left alone, so its recorded place is not overwritten with
// defaults.
void CMainFrame::storeTailState(std::uint32_t viewId) {
  const auto found = state_->tailStates_.find(viewId);
  ViewState* view = state_->workspace_ ? state_->workspace_->findView(viewId) : nullptr;
  if (found == state_->tailStates_.end() || view == nullptr) return;
  const TabView& tail = found->second;
  view->top = tail.top;
  view->hScroll = tail.hScroll;
  view->paused = tail.paused ? FollowState::Paused : FollowState::Live;
  view->pausePoint = tail.pausedAt;
  view->caret = tail.caret;
  view->anchor = tail.anchor;
  view->wordWrap = tail.wrap;
  view->lineNumbers = tail.showLineNumbers;
}

// Collects what a log view needs to paint. For id 0, an unknown view or a document that is not
// open, the target comes back without a document.
TailViewTarget CMainFrame::currentDocument(std::uint32_t viewId) {
  TailViewTarget target;
  if (!state_->workspace_ || viewId == 0) return target;
  const ViewState* view = state_->workspace_->findView(viewId);
  DocumentSession* session = view != nullptr ? state_->workspace_->findEntryById(view->documentId) : nullptr;
  if (session == nullptr || !session->isOpen()) return target;
  // Asked for only after the checks above, because tailStateOf reads the view's record without
  // testing it.
  target.view = &tailStateOf(viewId);
  target.document.scanner = &session->scanner();
  target.document.format = session->format().get();
  target.document.formatOwner = session->format();
  target.document.growth = &session->follow().growth();
  target.document.generation = session->generation();
  // These functions hold a bare session pointer, so the target must not be kept beyond the life of
  // the session.
  target.document.lineNumberAt = [session](std::uint64_t position) {
    return session->lineNumberAt(position);
  };
  target.document.markupStateAt = [session](std::uint64_t lineStart) {
    return session->markupStateAt(lineStart);
  };
  target.linesAfter = [session](std::uint64_t offset) { return session->linesAfter(offset); };
  target.tabWidth = state_->settings_.viewer.tabWidth;
  target.offline = session->liveStatus() == LiveStatus::Offline;
  target.followed = !session->options().archiveMember;
  target.lastStatusTime = session->lastEventTime();
  target.statusBanner =
      noticeText(session->liveStatus(), session->lastEvent(), session->lastEventTime(), preciseNow());
  // The live status has the banner first; the text about a stopped read shows only when there is
  // no such notice.
  if (target.statusBanner.empty()) target.statusBanner = readStoppedText(session->readStopped());
  return target;
}

// The options are copied afresh at each call, so a changed setting reaches a view the next time it
// asks.
ViewerOptions CMainFrame::viewerOptions() const {
  ViewerOptions options;
  options.liveFrameRate = state_->settings_.viewer.liveFrameRate;
  options.highlightCurrentLine = state_->settings_.viewer.highlightCurrentLine;
  options.newLinesWhenPaused = state_->settings_.viewer.newLinesWhenPaused;
  return options;
}

void CMainFrame::onViewActivated(std::uint32_t viewId) {
  if (notificationsOff()) return;
  // The former view has to be read before the workspace switches, and only its id is kept; 0 tells
  // listeners that no view was active.
  const ViewState* before = state_->workspace_->activeView();
  const std::uint32_t previous = before != nullptr ? before->viewId : 0;
  const std::optional<std::uint32_t> activated = state_->workspace_->activateDocument(viewId);
  // When the workspace refuses the view, nothing changes and nobody is notified.
  if (!activated) return;
  // A plain copy: GCC's optimised build reads a reference into the optional as dangling.
  const std::uint32_t paneId = *activated;
  state_->lastActivatedView_ = viewId;
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->setActivePane(paneId);
  // Sent also when the active tab is activated again, with both ids equal, so listeners must cope
  // with no real change.
  state_->events_.activeViewChanged.notify(previous, viewId);
}

void CMainFrame::onViewStateChanged(std::uint32_t viewId) {
  if (notificationsOff()) return;
  // Stored before the save is scheduled, so that the save finds the new state in the workspace's
  // record.
  storeTailState(viewId);
  components_->session_->scheduleWorkspaceSave();
  const ViewState* active = state_->workspace_->activeView();
  // A view in another pane can report too, but the status strip and the tab strips are refreshed
  // only for the active one.
  if (active != nullptr && active->viewId == viewId) {
    components_->status_->updateStatusStrip();
    if (state_->workspaceView_ != nullptr) state_->workspaceView_->refreshTabStrips();
  }
}

// The lighter path for a report that comes with every caret move: the place is stored, but no save
// is scheduled, and the status strip is asked to refresh instead of being updated at once.
void CMainFrame::onCaretMoved(std::uint32_t viewId) {
  if (notificationsOff()) return;
  storeTailState(viewId);
  const ViewState* active = state_->workspace_->activeView();
  if (active != nullptr && active->viewId == viewId) components_->status_->requestStatusStripRefresh();
}

// The pane brings its own active tab with it, so the view ids are read on both sides of the
// switch. An empty pane gives 0 as the next view.
void CMainFrame::onPaneActivated(std::uint32_t paneId) {
  if (notificationsOff()) return;
  const ViewState* before = state_->workspace_->activeView();
  const std::uint32_t previous = before != nullptr ? before->viewId : 0;
  if (!state_->workspace_->activatePane(paneId)) return;
  const ViewState* after = state_->workspace_->activeView();
  const std::uint32_t next = after != nullptr ? after->viewId : 0;
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->setActivePane(paneId);
  // Another pane's tab is another active view for everyone who follows it (status strip, find bar,
  // Inspector, Explorer, Metrics, Session), as a tab chosen in the same pane is; the same tab in the
  // pane now active is told as a tab chosen again is (previous equal to next).
  if (next != 0 && next != previous) state_->lastActivatedView_ = next;
  state_->events_.activeViewChanged.notify(previous, next);
}

void CMainFrame::showViewMenu(std::uint32_t viewId, QPoint screen) {
  onViewActivated(viewId);
  if (!state_->workspace_ || state_->workspace_->findView(viewId) == nullptr) return;
  // Event-log and metrics tabs go to the menus of their own components. Past these two tests the
  // view is treated as a log, and only then is a tail state made for it.
  if (state_->workspace_->findEntry(state_->workspace_->findView(viewId)->documentId) != nullptr)
    return components_->peers().take<IEventTabWindow>().eventLogMenu(viewId, screen);
  if (state_->workspace_->documentById(state_->workspace_->findView(viewId)->documentId) != nullptr)
    return components_->peers().take<IMetricsTabs>().metricsViewMenu(viewId, screen);
  const TabView& tail = tailStateOf(viewId);
  LogViewMenuFacts facts;
  // Caret and anchor at the same place mean that nothing is selected.
  facts.hasSelection = tail.caret != tail.anchor;
  facts.wordWrap = tail.wrap;
  if (const DocumentSession* session = state_->workspace_->findEntryById(tail.documentId);
      session != nullptr && session->format()) {
    const RecordViewLayout layout = recordLayoutWithSummary(session->format()->kind);
    facts.hasRecords = layout.offers(RecordViewKind::Fields) || layout.multiLine;
  }
  if (facts.hasSelection) {
    if (DocumentSession* session = state_->workspace_->findEntryById(tail.documentId)) {
      // The caret may lie before the anchor, so the two are put in order first.
      const auto [low, high] = std::minmax(tail.caret, tail.anchor);
      const auto first = session->lineNumberAt(low);
      const auto last = session->lineNumberAt(high);
      facts.selectionSpansLines = !first || !last || *first != *last;
    }
  }
  QMenu menu(this);
  buildLogViewMenu(menu, facts, [this](QMenu& viewAs) {
    fillFormatMenu(viewAs);
    watchMenuStates(viewAs);
  });
  // A menu closed without a choice gives null, and an action without a positive command id is not
  // dispatched.
  if (const QAction* chosen = menu.exec(screen))
    if (const int id = commandOf(chosen); id > 0) dispatchCommand(static_cast<std::uint16_t>(id));
}

void CMainFrame::closeView(std::uint32_t viewId) {
  // A second request to close the same tab ends here, so closing twice does no harm.
  if (!state_->workspace_ || state_->workspace_->findView(viewId) == nullptr) return;
  // The workspace drops the document with its last view.
  const std::uint32_t documentId = state_->workspace_->findView(viewId)->documentId;
  state_->workspace_->closeView(viewId);
  // While another view still shows the same file its entry remains, and listeners are not told
  // that the document has closed.
  if (state_->workspace_->findEntryById(documentId) == nullptr)
    state_->events_.documentClosed.notify(documentId);
  // Dropped without being stored, since the record it would go to is gone. A remembered activation
  // of this tab is cleared too, so no id of a closed view stays behind.
  state_->tailStates_.erase(viewId);
  if (state_->lastActivatedView_ == viewId) state_->lastActivatedView_ = 0;
  // A message of the closed tab goes with it, as it would at a tab switch.
  const ViewState* after = state_->workspace_->activeView();
  components_->status_->dropStatusOfTab(viewId, after != nullptr ? after->viewId : 0);
  refreshWorkspaceView();
  components_->status_->updateStatusStrip();
  scheduleTrayRefresh(kTrayRefreshDelayMs);
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->focusActiveView();
}

// Changes the font size by whole steps and holds it within the zoom limits, so a step at a limit
// leaves the size unchanged. The setting is written before applyFont, which reads the size from
// there, and the save is deferred.
void CMainFrame::zoomFont(int step) {
  if (!state_->renderContext_) return;
  const float wanted = std::clamp(state_->settings_.appearance.fontSize + static_cast<float>(step),
                                  kMinZoomPoints, kMaxZoomPoints);
  state_->settings_.appearance.fontSize = wanted;
  applyFont();
  scheduleSettingsSave();
}

// Needs a render context, which is used here without a test. A failure is logged and put in the
// status, and does not stop the rest of the function.
void CMainFrame::applyFont() {
  const Settings::Appearance& look = state_->settings_.appearance;
  if (auto applied =
          ui::createViewFonts(*state_->renderContext_, look.fontFamily, look.fontSize, look.lineSpacing);
      !applied) {
    const std::u16string text = u"Font could not be applied: " + errorText(applied.error());
    appLogError(LogCategory::Application, text);
    setStatus(text, true);
  }
  // Also after a failure: the views go on with the fonts they had, painted whole again.
  if (state_->workspaceView_ != nullptr) {
    state_->workspaceView_->arrange();
    state_->workspaceView_->repaintAllViews();
  }
  components_->status_->updateStatusStrip();
}

// The places are fixed: first monitored in the background (0 or 1), then unread alert (0 or 1),
// then a number from the peers that the tab menu reads as its rotation state. A view with no file
// session has all three at 0.
std::array<std::uint8_t, 3> CMainFrame::tabMarkers(std::uint32_t viewId) const {
  std::array<std::uint8_t, 3> markers{};
  const ViewState* view = state_->workspace_ ? state_->workspace_->findView(viewId) : nullptr;
  if (view == nullptr) return markers;
  const DocumentSession* session = state_->workspace_->findEntryById(view->documentId);
  if (session == nullptr) return markers;
  // Monitored: the tab's file is an enabled background source of the settings. Alert: a new alert
  // event of the engine belongs to the tab's document.
  markers[0] = components_->monitoring_->isMonitoredInBackground(session->path()) ? 1 : 0;
  // There may be no alert engine; the alert marker then stays 0.
  if (components_->alerts_->alertEngine()) {
    const auto& recent = components_->alerts_->alertEngine()->recentEvents();
    markers[1] = std::any_of(recent.begin(), recent.end(),
                             [&](const AlertEvent& event) {
                               return event.unread && event.location.docId == session->id();
                             })
                     ? 1
                     : 0;
  }
  // The first peer with a marker other than 0 wins: answers of 0, 2 and 1 give 2.
  for (const ITabFacts* facts : components_->peers().all<ITabFacts>())
    if (markers[2] == 0) markers[2] = facts->tabMarkerOf(viewId);
  return markers;
}

std::u16string CMainFrame::tabTooltip(std::uint32_t viewId) const {
  const ViewState* view = state_->workspace_ ? state_->workspace_->findView(viewId) : nullptr;
  DocumentSession* session = view != nullptr ? state_->workspace_->findEntryById(view->documentId) : nullptr;
  // A tab that shows no file (an event log's, a chart's) has only what its own component says of it.
  if (session == nullptr) {
    std::u16string own;
    for (const ITabFacts* facts : components_->peers().all<ITabFacts>()) own += facts->tabTooltipOf(viewId);
    return own;
  }
  const std::array<std::uint8_t, 3> markers = tabMarkers(viewId);
  FileTabTooltipFacts facts;
  facts.paused = !tabLive(viewId);
  // Lines since the pause are counted only for a paused tab with working state, because the pause
  // point is taken from there. Otherwise the fact keeps its default.
  if (const auto tail = state_->tailStates_.find(viewId); facts.paused && tail != state_->tailStates_.end())
    facts.linesSincePause = session->linesAfter(tail->second.pausedAt);
  facts.monitored = markers[0] != 0;
  facts.unreadAlerts = markers[1] != 0;
  std::u16string tooltip = fileTabTooltip(*session, state_->workspace_->customFormats().get(), facts);
  // The peers' texts follow the file's own, in the order of the peers.
  for (const ITabFacts* own : components_->peers().all<ITabFacts>()) tooltip += own->tabTooltipOf(viewId);
  return tooltip;
}

void CMainFrame::moveTab(std::uint32_t viewId, std::int64_t index) {
  if (!state_->workspace_) return;
  const LeafLookup leaf = state_->workspace_->layout().findLeafOf(viewId);
  if (!leaf.found) return;
  const std::vector<std::uint32_t>& tabs = state_->workspace_->layout().findPane(leaf.paneId)->pane().tabs;
  // The leaf was found through this view, so the search succeeds and gives its present index.
  const auto current = static_cast<std::uint64_t>(std::find(tabs.begin(), tabs.end(), viewId) - tabs.begin());
  // `index` is the tab's final place; the workspace counts the place to insert before, taken before the
  // tab leaves its old one.
  const std::uint64_t wanted =
      index < 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(index), tabs.size() - 1);
  // With tabs A B C D, moving A to place 2 asks for an insertion before 3 and gives B C A D.
  // Moving D to place 1 needs no correction and gives A D B C.
  WorkspaceTarget where;
  where.paneId = leaf.paneId;
  where.index = wanted > current ? wanted + 1 : wanted;
  where.indexGiven = true;
  // The views are laid out again only after a real move, so dropping a tab where it was costs no
  // refresh.
  if (state_->workspace_->moveTab(viewId, where) == TabMoveResult::Moved) refreshWorkspaceView();
}

// Starts no drag itself: it posts a message with the tab's id to the frame, and the drag is left
// to that message's handler.
void CMainFrame::beginTabDrag(std::uint32_t viewId) {
  postFrameMessage(this, FrameMessage::TabDrag, viewId);
}

// Peers are asked in turn until one shows its menu for the tab; when none does, no menu appears.
void CMainFrame::showPreviousFilesMenu(std::uint32_t viewId, QPoint screen) {
  onViewActivated(viewId);
  for (ITabFacts* facts : components_->peers().all<ITabFacts>())
    if (facts->showOwnTabMenu(viewId, screen)) return;
}

// Brings the screen in line after tabs were activated, moved or closed in the workspace. The
// active pane is set before the layout, and listeners are notified last, when the views are
// already in place.
void CMainFrame::refreshWorkspaceView() {
  if (state_->workspaceView_ == nullptr || !state_->workspace_) return;
  state_->workspaceView_->setActivePane(state_->workspace_->activePaneId());
  state_->workspaceView_->layoutViews();
  state_->events_.layoutChanged.notify();
}

}  // namespace qv::app

// The main frame's side of the bottom tool panel: the panel's settings and states, its lazy creation
// with its views, the panel commands, and the Record pane following the active view's caret.

#include <QApplication>
#include <QTimer>

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/copy/CopyComponent.h"
#include "app/docexport/DocumentExportComponent.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/evidence/CEvidenceView.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/fieldactions/FieldActionsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/searchframe/SearchesComponent.h"
#include "app/tabfacts/FileTabFacts.h"
#include "app/terminal/CTerminalView.h"
#include "app/toolpanel/CCenterPane.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/state/FieldMark.h"
#include "app/views/system/CSystemView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/diagnostics/PerfClock.h"
#include "core/text/NumberText.h"
#include "documents/presentation/BuiltinRecordPresenters.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "sources/gate/AsyncReadGate.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr CommandId kCmdMaximizeBottomPanel = 40325;
constexpr CommandId kCmdCollapseBottomPanel = 40353;
constexpr CommandId kCmdRecordView = 40332;
constexpr CommandId kCmdSystemView = 40347;
constexpr CommandId kCmdOutputView = 40327;
constexpr CommandId kCmdJobsView = 40329;
constexpr CommandId kCmdIncidentsView = 40794;
constexpr CommandId kCmdFocusInspector = 40302;
constexpr CommandId kCmdFocusViewer = 40303;
constexpr std::u16string_view kRecordViewKey = u"line";
constexpr std::u16string_view kSystemViewKey = u"system";
constexpr std::u16string_view kOutputViewKey = u"output";
constexpr std::u16string_view kProblemsViewKey = u"problems";
constexpr std::u16string_view kJobsViewKey = u"jobs";
constexpr std::u16string_view kIncidentsViewKey = u"incidents";
// The least time between two refreshes of the Record pane while it follows a live view, in
// microseconds.
constexpr std::uint64_t kRecordPaneSpacingMicros = 250'000;
// A floor for the delayed refresh, because the remaining time is cut to whole milliseconds and can
// come out as 0.
constexpr std::int64_t kMinRecordPaneDelayMs = 10;
// The reading budget of the record under the caret, in text units.
constexpr std::uint64_t kRecordSelectBudget = 1 << 20;

}  // namespace

// Has to list the same ids that dispatchPanelCommand handles. The terminal id and the bare numbers
// 40343 and 40345 have no case in that switch, so there they depend on dispatchTerminalCommand,
// which is asked first.
bool CMainFrame::isPanelCommand(std::uint32_t id) {
  switch (id) {
    case cmd::kBottomPanel:
    case kCmdMaximizeBottomPanel:
    case kCmdCollapseBottomPanel:
    case kCmdRecordView:
    case cmd::kShowFullLine:
    case cmd::kInspectRecord:
    case kCmdSystemView:
    case kCmdOutputView:
    case cmd::kShowProblems:
    case kCmdJobsView:
    case kCmdIncidentsView:
    case cmd::kInspector:
    case 40301:  // Collapse Inspector
    case kCmdFocusInspector:
    case kCmdFocusViewer:
    case 40343:
    case cmd::kNewTerminal:
    case 40345:
      return true;
    default:
      return false;
  }
}

// Builds the panel and its views on first need and does nothing once it exists. Without a centre
// pane or a render context it returns with toolPanel_ still null, so callers have to test the
// pointer afterwards.
void CMainFrame::ensureToolPanel() {
  if (toolPanel_ != nullptr || centerPane_ == nullptr || !renderContext_) return;
  toolPanel_ = new CToolPanel(centerPane_);
  // Stays hidden until applyToolPanelState hands the state to the centre pane, whose layout gives
  // the panel its place and shows it.
  toolPanel_->hide();

  auto line = std::make_unique<CLineView>(*renderContext_, settings_);
  // The panel takes ownership of the view below; this plain pointer is kept so that the Record
  // pane can still be refreshed directly.
  lineView_ = line.get();
  wireLineView(*line);
  toolPanel_->addView(std::move(line));
  // The tabs in the panel's order: Record, Search Results, Advanced Search, Output, Problems, Jobs, Alert
  // Events, Incidents, System.
  searches_->addSearchViews();
  addOutputView();
  addProblemsView();
  metrics_->addMetricsPanel();
  addJobsView();
  addAlertsView();
  toolPanel_->addView(incidents_->makeIncidentsView());
  toolPanel_->addView(evidence_->makeEvidenceView());
  addTerminalView();

  auto system = std::make_unique<CSystemView>();
  system->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, false, false);
  };
  // Its header's Metrics... is View > Metrics...: the counter picker.
  system->metricsCallback = [this] { dispatchCommand(40649); };
  // The figures are gathered anew at each call. A document id that no longer resolves still counts
  // as open but adds no cache bytes, and without a terminal view the terminal count keeps its
  // default.
  system->internalsCallback = [this] {
    SystemInternals internals;
    if (workspace_) {
      for (std::uint32_t id : workspace_->fileDocumentIds()) {
        ++internals.openDocuments;
        if (const DocumentSession* document = workspace_->findEntryById(id))
          internals.cacheBytes += document->lineIndexState().memoryBytes;
      }
    }
    // Open in the background or waiting to appear.
    internals.monitoredFiles = monitoring().backgroundMonitoredCount();
    internals.runningJobs = jobList_.activeCount();
    if (terminalView_ != nullptr) internals.runningTerminals = terminalView_->runningCount();
    return internals;
  };
  toolPanel_->addView(std::move(system));

  CToolPanel::Callbacks callbacks;
  // The panel's own buttons go through the same commands as the rest of the frame, so the change
  // of state, the layout, the delayed save and the move of focus happen in one place.
  callbacks.hidePanel = [this] { dispatchPanelCommand(cmd::kBottomPanel); };
  callbacks.toggleMaximize = [this] { dispatchPanelCommand(kCmdMaximizeBottomPanel); };
  callbacks.viewSelected = [this](std::u16string_view key) {
    settings_.bottomPanel.tab = std::u16string(key);
    timers_.start(4, kSettingsSaveDelayMs);
  };
  callbacks.toggleCollapse = [this] { dispatchPanelCommand(kCmdCollapseBottomPanel); };
  // Installed only after the views are added, so a selection made while the panel is being filled
  // cannot reach viewSelected and overwrite the remembered tab.
  toolPanel_->setCallbacks(std::move(callbacks));
  centerPane_->setPanel(toolPanel_);
  // Comes last because the remembered key can only name a view that has already been added.
  toolPanel_->selectView(settings_.bottomPanel.tab);
}

// Carries the settings over to the panel and the centre pane; code that changes visible, collapsed
// or toolPanelMaximized_ calls this afterwards. A panel that is not visible is not created here,
// which keeps its views from being built before they are wanted.
void CMainFrame::applyToolPanelState() {
  const Settings::BottomPanel& panel = settings_.bottomPanel;
  if (panel.visible) {
    ensureToolPanel();
  } else {
    // Hiding forgets the maximized state, so the panel comes back at its normal height.
    toolPanelMaximized_ = false;
  }
  if (toolPanel_ != nullptr) {
    toolPanel_->setMaximized(toolPanelMaximized_);
    toolPanel_->setCollapsed(panel.collapsed);
  }
  if (centerPane_ != nullptr) {
    centerPane_->setPanelState({panel.visible, panel.height, toolPanelMaximized_, panel.collapsed});
    centerPane_->layoutChildren();
  }
  // A folded panel still has its header on screen but counts as not shown. This follows the
  // layout, so the panel already has its new geometry when it is told.
  if (toolPanel_ != nullptr) toolPanel_->setShown(panel.visible && !panel.collapsed);
}

// Opens the panel if it is hidden or folded, then selects the view. The save timer starts here
// only when one of those two flags had to change.
void CMainFrame::showToolView(std::u16string_view key, bool focus) {
  Settings::BottomPanel& panel = settings_.bottomPanel;
  if (!panel.visible || panel.collapsed) {
    panel.visible = true;
    panel.collapsed = false;
    timers_.start(4, kSettingsSaveDelayMs);
  }
  applyToolPanelState();
  // The panel may still be missing if it could not be created yet. The visible flag stays set, so
  // a later applyToolPanelState tries again.
  if (toolPanel_ == nullptr) return;
  toolPanel_->selectView(key);
  if (focus) toolPanel_->focusCurrentView();
}

// Returns true when the command was handled here, false to let the caller look elsewhere. Terminal
// commands are offered first and never reach the switch once taken.
bool CMainFrame::dispatchPanelCommand(std::uint16_t id) {
  if (dispatchTerminalCommand(id)) return true;
  Settings::BottomPanel& panel = settings_.bottomPanel;
  switch (id) {
    case cmd::kBottomPanel:
      panel.visible = !panel.visible;
      applyToolPanelState();
      timers_.start(4, kSettingsSaveDelayMs);
      // Focus goes into the panel that has just opened. When it was closed, or could not be
      // created, the active document view gets the focus instead.
      if (panel.visible && toolPanel_ != nullptr) {
        toolPanel_->focusCurrentView();
      } else if (workspaceView_ != nullptr) {
        workspaceView_->focusActiveView();
      }
      return true;
    // On a hidden panel this only opens it at normal height, since hiding cleared
    // toolPanelMaximized_; a second call maximizes it. A folded panel goes straight to maximized,
    // because the flag is flipped and the fold is removed together.
    case kCmdMaximizeBottomPanel:
      if (panel.visible) {
        toolPanelMaximized_ = !toolPanelMaximized_;
      } else {
        panel.visible = true;
      }
      panel.collapsed = false;
      applyToolPanelState();
      timers_.start(4, kSettingsSaveDelayMs);
      return true;
    case kCmdCollapseBottomPanel:
      if (panel.visible) {
        panel.collapsed = !panel.collapsed;
        // A folded panel is never maximized at the same time.
        if (panel.collapsed) toolPanelMaximized_ = false;
      } else {
        panel.visible = true;
        panel.collapsed = false;
      }
      applyToolPanelState();
      timers_.start(4, kSettingsSaveDelayMs);
      // Folding takes the panel's view out of use, so focus returns to the document. Unfolding
      // leaves the focus where it is.
      if (panel.collapsed && workspaceView_ != nullptr) workspaceView_->focusActiveView();
      return true;
    case kCmdRecordView:
    case cmd::kShowFullLine:
      // Focus is not moved, so the user can go on moving the caret in the document while the pane
      // follows it.
      showToolView(kRecordViewKey, false);
      return true;
    case cmd::kInspectRecord:
      showToolView(kRecordViewKey, false);
      refreshRecordPane();
      refreshActiveViewState();
      return true;
    case kCmdSystemView:
      showToolView(kSystemViewKey, true);
      return true;
    case kCmdOutputView:
      showToolView(kOutputViewKey, true);
      return true;
    case cmd::kShowProblems:
      showToolView(kProblemsViewKey, true);
      return true;
    case kCmdJobsView:
      showToolView(kJobsViewKey, true);
      return true;
    case kCmdIncidentsView:
      showToolView(kIncidentsViewKey, true);
      return true;
    case kCmdFocusInspector:
      focusInspector();
      return true;
    case kCmdFocusViewer:
      if (workspaceView_ != nullptr) workspaceView_->focusActiveView();
      return true;
    case cmd::kInspector:
      togglePanel(true);
      return true;
    case 40301:
      onSidePanelCommand(id);
      return true;
    default:
      return false;
  }
}

void CMainFrame::refreshRecordPane() {
  if (lineView_ == nullptr) return;
  // Lives until the function returns, so it covers both the event branch and the plain line
  // refresh.
  const NonBlockingReadScope noWaiting;  // a slow share answers later, never holding the window
  describeRecordSource();
  const ViewState* active = activeView();
  // If findEntry knows the active view's document id, the pane shows the selected event's details;
  // otherwise it falls through to the line under the caret.
  if (active != nullptr && workspace_->findEntry(active->documentId) != nullptr) {
    const EventTabsComponent::EventPaneText text = eventTabs_->eventDetailsText();
    EventRecordDetails details;
    details.logId = active->documentId;
    details.channelId = active->viewId;
    details.recordId = eventTabs_->selectedEvent().row.recordId;
    details.title = text.heading;
    details.status = text.subheading;
    details.message = text.body;
    details.record = eventTabs_->selectedEventRecord();
    // There may be no record for the selection; the summary then keeps its default while the
    // heading and body are still shown.
    if (details.record) details.summary = details.record->summary;
    lineView_->showEventRecord(details);
    return;
  }
  lineView_->refresh();
}

// The Record pane's step of the status strip refresh: a live view moves its caret with every new
// line, so the pane follows it at most every 250 ms; anything else is shown at once.
void CMainFrame::stepRecordPane() {
  // A pane that is not active is skipped altogether; it catches up through its activated callback,
  // which calls refreshRecordPane.
  if (lineView_ == nullptr || !lineView_->isActive()) return;
  const ViewState* active = activeView();
  const auto tail = active != nullptr ? tailStates_.find(active->viewId) : tailStates_.end();
  // The view's tail state decides when there is one, and the view's own follow state only when
  // there is none. With no active view nothing is live, so the pane is refreshed at once.
  const bool live = active != nullptr && (tail != tailStates_.end() ? !tail->second.paused
                                                                    : active->paused != FollowState::Paused);
  if (!live) {
    // Stamped here too, so a view that turns live right afterwards waits its full spacing from
    // this refresh.
    recordPaneLastRefresh_ = perfCounterNow();
    refreshRecordPane();
    return;
  }
  // A zero stamp means the pane was never refreshed; it counts as a full interval gone by, so the
  // first live step shows the record at once.
  const std::uint64_t since =
      recordPaneLastRefresh_ == 0 ? kRecordPaneSpacingMicros : qpcMicrosSince(recordPaneLastRefresh_);
  if (since >= kRecordPaneSpacingMicros) {
    recordPaneLastRefresh_ = perfCounterNow();
    refreshRecordPane();
    return;
  }
  // One delayed refresh is enough for a burst of new lines: it reads the caret when it runs, so
  // the steps in between can be dropped.
  if (recordPanePending_) return;
  recordPanePending_ = true;
  // After 100,000 microseconds the timer gets 150 ms. After 249,500 the rest is 500, which divides
  // to 0, and the floor makes it 10 ms.
  const auto restMs = static_cast<std::int64_t>((kRecordPaneSpacingMicros - since) / 1000);
  timers_.start(13, std::max(restMs, kMinRecordPaneDelayMs));
}

// Describes the open document for the pane; with no open document the target comes back with its
// defaults. The read function and the view pointer borrow the session and the tail state, so a
// target must not be used after either is gone.
RecordPaneTarget CMainFrame::recordPaneTarget() {
  RecordPaneTarget target;
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr || !session->isOpen()) return target;
  target.documentId = session->id();
  target.generation = session->generation();
  target.dataEnd = session->size();
  target.tabWidth = settings_.viewer.tabWidth;
  target.format = session->format();
  target.formatDisplayName = formatDisplayName(*session, workspace_->customFormats().get());
  target.readWholeLine = [session](std::uint64_t caret, const WholeLineLimits& limits, WholeLine& result,
                                   const WholeLineHint* hint) {
    return session->readWholeLine(caret, limits, result, hint);
  };
  target.view = &tailStateOf(active->viewId);
  return target;
}

CurrentPosition CMainFrame::currentPosition() {
  CurrentPosition position;
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr || !session->isOpen()) return position;
  // The caret cache has to be refreshed before its fields are read, as the caret may have moved
  // since the last call.
  activeCaret_.refresh(session, &tailStateOf(active->viewId));
  position.viewId = active->viewId;
  position.known = true;
  position.line = activeCaret_.lineNumber;
  position.lineKnown = activeCaret_.lineNumberKnown;
  position.column = activeCaret_.column;
  // Column 0 stands for a column that is not known.
  position.columnKnown = activeCaret_.column != 0;
  return position;
}

// Returns the record under the caret, reading it only when activeCaret_ holds none after its
// refresh. The result is shared, so a caller can keep it after the cache has moved on; it is null
// when no document is open.
std::shared_ptr<const CurrentRecord> CMainFrame::currentRecord() {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr || !session->isOpen()) {
    activeCaret_.refresh(nullptr, nullptr);
    return nullptr;
  }
  activeCaret_.refresh(session, &tailStateOf(active->viewId));
  if (activeCaret_.record) return activeCaret_.record;
  // The serial goes up with each read, so two reads at the same caret in the same generation still
  // have different keys.
  const CurrentRecordKey key{session->id(),           active->viewId,         session->generation(),
                             session->format().get(), ++currentRecordSerial_, activeCaret_.caret};
  const CurrentRecordSource source{
      session->scanner(), session->format(), recordScratch_,
      [session](std::uint64_t position) { return session->lineNumberAt(position); },
      builtinRecordPresenters()};
  // A null result looks the same as an empty cache, so the next call tries the read again.
  activeCaret_.record = readCurrentRecord(source, key);
  return activeCaret_.record;
}

void CMainFrame::selectInActiveView(std::uint64_t anchor, std::uint64_t caret) {
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr) return;
  TailViewState& tail = tailStateOf(active->viewId);
  const std::uint64_t end = session->size();
  // Both ends are cut to the current size, since the pane's positions may come from before the
  // document shrank. The order is kept: anchor 500 and caret 200 stay a backward selection, while
  // the range to reveal becomes 200 to 500. Equal ends just place the caret.
  tail.anchor = std::min(anchor, end);
  tail.caret = std::min(caret, end);
  tail.revealStart = std::min(tail.caret, tail.anchor);
  tail.revealEnd = std::max(tail.caret, tail.anchor);
  tail.revealRequested = true;
  storeTailState(active->viewId);
  if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(active->documentId);
  // After the pane's own handler has returned: the refresh reaches the pane again.
  QTimer::singleShot(0, this, [this] { updateStatusStrip(); });
}

// The callbacks look up the active view when they are called rather than when they are wired, so
// switching documents needs no new wiring. They hold the frame by plain pointer, so it has to
// outlive their use.
void CMainFrame::wireLineView(CLineView& view) {
  CLineView::Callbacks c;
  c.currentTarget = [this] { return recordPaneTarget(); };
  c.setCaret = [this](std::uint64_t position) { selectInActiveView(position, position); };
  c.selectRange = [this](ByteRange range) {
    if (const ViewState* active = activeView(); active != nullptr && activeDocument() != nullptr)
      markFieldRange(tailStateOf(active->viewId), range.begin, range.end, activeDocument()->size());
    selectInActiveView(range.begin, range.end);
  };
  c.showInViewer = [this] {
    if (workspaceView_ == nullptr) return;
    if (const ViewState* active = activeView()) workspaceView_->refreshViewsOfDocument(active->documentId);
    workspaceView_->focusActiveView();
  };
  c.activated = [this] { refreshRecordPane(); };
  c.copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, false, false);
  };
  c.settingsChanged = [this] {
    if (toolPanel_ != nullptr) toolPanel_->refreshActiveView();
    timers_.start(4, kSettingsSaveDelayMs);
  };
  c.selectBetween = [this](std::uint64_t from, std::uint64_t to) { selectInActiveView(from, to); };
  // Keeps the anchor and moves only the caret: with the anchor at 100, position 180 selects 100 to
  // 180, and position 60 selects 60 to 100 with the caret in front.
  c.extendSelection = [this](std::uint64_t position) {
    if (const ViewState* active = activeView())
      selectInActiveView(tailStateOf(active->viewId).anchor, position);
  };
  c.selectWordAt = [this](std::uint64_t position) {
    DocumentSession* session = activeDocument();
    if (session == nullptr) return;
    const auto word = session->wordAt(position);
    // Between words (on a space or a line end) nothing is selected, as in the log view.
    if (!word || word->end <= word->begin) return;
    selectInActiveView(word->begin, word->end);
  };
  // The pane shows the file view's selection: copying it takes the view's bytes, not the pane's text.
  // Not the Copy command itself: that offers the copy to the focused pane first, which would call back here.
  c.copyInViewer = [this] { copy_->copyViewSelection(false); };
  c.currentPosition = [this] { return currentPosition(); };
  c.currentRecord = [this] { return currentRecord(); };
  c.showFormatMenu = [this](QPoint screen) { showFormatMenu(screen); };
  c.exportScope = [this](bool record) { documentExport_->showExport(record ? 2 : 1); };
  view.setCallbacks(std::move(c));
  // Runs after the callbacks are handed over, so the field actions are added to a view that can
  // already reach the frame.
  fieldActions_->wireRecordPaneActions(view);
}

}  // namespace qv::app

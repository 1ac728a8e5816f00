// The command dispatcher: every command id of the menus, accelerators and context menus becomes an action
// of the window here, or in the dispatchers of the view, edit, navigation and panel commands it hands on
// to. Commands of features this window does not have yet are refused with a status text (and grayed in
// the menus, CMainFrameMenuStates.cpp).

#include <algorithm>
#include <chrono>
#include <iterator>

#include "app/about/CAboutDlg.h"
#include "app/commands/CommandIds.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/session/SessionComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/log/AppLog.h"
#include "documents/session/DocumentSession.h"
#include "os/statistics/HeapStatistics.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The single ids of the features this window has; the bands are checked in commandAvailable.
constexpr std::uint32_t kBuiltCommands[] = {
    cmd::kOpen,
    cmd::kOpenFolder,
    cmd::kClose,
    cmd::kCloseAll,
    cmd::kCloseOtherTabs,
    cmd::kCloseTabsToTheRight,
    cmd::kExit,
    cmd::kHideToTray,
    cmd::kAbout,
    cmd::kPauseAllMonitoring,
    cmd::kGoLive,
    cmd::kPause,
    cmd::kToggleLive,
    cmd::kGoToBeginning,
    cmd::kGoToEnd,
    cmd::kLineNumbers,
    cmd::kObservationTime,
    cmd::kBiggerFont,
    cmd::kSmallerFont,
    cmd::kResetFontSize,
    cmd::kSplitRight,
    cmd::kSplitDown,
    cmd::kCloseSplit,
    cmd::kNextTab,
    cmd::kPreviousTab,
    cmd::kNextPane,
    cmd::kPreviousPane,
    cmd::kHighlightCurrentLine,
    cmd::kWordWrap,
    cmd::kWhenClosingAsk,
    cmd::kWhenClosingMinimize,
    cmd::kWhenClosingExit,
    cmd::kLinkedExitAsk,
    cmd::kLinkedExitClose,
    cmd::kLinkedExitLeaveRunning,
    cmd::kReopenWorkspaceAtStart,
    cmd::kHeapReport,
    cmd::kHeapReportCompacted,
    cmd::kDoNothing,
};

// Indexed by the command's offset from kWhenClosingAsk, so the three ids must stay consecutive and
// in this order. The stored value is not the offset: Exit has offset 2 but stores 0.
constexpr std::uint8_t kCloseActionOfCommand[] = {
    2, 1, 0};  // cmd::kWhenClosingAsk ask, cmd::kWhenClosingMinimize tray, cmd::kWhenClosingExit exit
constexpr std::u16string_view kCloseActionTexts[] = {
    u"Closing the window will ask what to do",
    u"Closing the window will minimize Varnek to the notification area",
    u"Closing the window will exit Varnek",
};
// Here the offset from kLinkedExitAsk is also the stored setting: 0 asks, 1 closes, 2 leaves
// running. Reordering the ids would change the meaning of saved settings.
constexpr std::u16string_view kLinkedExitTexts[] = {
    u"Exiting the main window will ask about its linked windows",
    u"Exiting the main window will close its linked windows",
    u"Exiting the main window will leave its linked windows running",
};

// Move Tab to New Split left, right, top, bottom.
constexpr CommandBand kMoveTabBesideBand{cmd::kMoveTabToNewSplitLeft, cmd::kMoveTabToNewSplitBottom};

constexpr float kResetFontPoints = 10.0f;

// kRefreshAuto auto, kRefreshEvent event, then polls at the band's intervals.
RefreshMode refreshModeOfCommand(std::uint32_t id) {
  if (id == kRefreshAuto) return {RefreshKind::Auto, 0};
  if (id == kRefreshEvent) return {RefreshKind::Event, 0};
  // The id must already be known to lie in the refresh band, because nothing here checks the
  // index. kRefreshPollFirst gives index 0, the first interval, and the next id gives index 1.
  return {RefreshKind::Poll, static_cast<std::int64_t>(kPollIntervalsMs[id - kRefreshPollFirst])};
}

}  // namespace

// Asks the command table first and falls back to the window's own bands and list only when the
// table has no answer. dispatchCommand does not consult this method, so a command added to its
// switch has to be made available here as well.
bool CMainFrame::commandAvailable(std::uint32_t id) const {
  // The table takes 16-bit ids. Without this bound a larger id would be cut down by the cast,
  // 0x10001 becoming 1, and get the answer of an unrelated command.
  if (id <= 0xFFFFu)
    if (const std::optional<bool> routed = state_->commandTable_.available(static_cast<std::uint16_t>(id)))
      return *routed;
  if (kMoveTabBesideBand.contains(id) || kRefreshModeBand.contains(id)) return true;
  // The upper limit is kEncodingAcceptedLast rather than the end of the band, and dispatchCommand
  // uses the same limit; the two have to change together.
  if (id >= kEncodingBand.first && id <= kEncodingAcceptedLast) return true;
  if (ToolPanelComponent::isPanelCommand(id) || EventTabsComponent::isEventCommand(id)) return true;
  // Depends on the window's current state, so it is answered here and not listed in
  // kBuiltCommands: it needs an active document and a window that is not linked.
  if (id == cmd::kMonitorInBackground)
    return activeDocument() != nullptr && state_->role_ != WindowRole::Linked;
  return std::find(std::begin(kBuiltCommands), std::end(kBuiltCommands), id) != std::end(kBuiltCommands);
}

// Offers the id to the command table, then to the id bands, then to the switch, and last to the
// view and panel dispatchers. The first one that takes it ends the search, so a command run by the
// table never reaches a case below.
void CMainFrame::dispatchCommand(std::uint16_t id) {
  if (state_->commandTable_.run(id)) return;
  // The encoding number is the offset in the band, so the band's first id selects encoding 0.
  if (id >= kEncodingBand.first && id <= kEncodingAcceptedLast)
    return setEncoding(static_cast<std::uint8_t>(id - kEncodingBand.first));
  if (kRefreshModeBand.contains(id)) {
    if (const DocumentSession* document = activeDocument())
      components_->monitoring_->setRefreshMode(document->id(), refreshModeOfCommand(id));
    // Returns even without an active document, so the command then ends quietly instead of
    // reaching the "not available" text.
    return;
  }
  // Placements count from 1 here: the band's first id, left, gives 1, and its last, bottom, gives
  // 4. The ids must follow the order of the TabPlacement values.
  if (kMoveTabBesideBand.contains(id))
    return moveActiveTabBeside(static_cast<TabPlacement>(id - kMoveTabBesideBand.first + 1));
  switch (id) {
    case cmd::kOpen:
      return showOpenFilesDialog();
    case cmd::kMonitorInBackground:
      return components_->monitoring_->toggleBackgroundMonitoring();
    case cmd::kOpenFolder:
      return showOpenFolderDialog();
    case cmd::kClose:
      if (const ViewState* active = activeView()) closeView(active->viewId);
      return;
    case cmd::kCloseAll:
      return closeAllViews();
    case cmd::kCloseOtherTabs:
    case cmd::kCloseTabsToTheRight:
      return closeOtherViews(id == cmd::kCloseTabsToTheRight);
    case cmd::kExit:
      return confirmClose(true);
    case cmd::kHideToTray:
      hideToNotificationArea();
      return;
    case cmd::kGoLive:
      return setLiveMode(1);
    case cmd::kPause:
      return setLiveMode(0);
    case cmd::kToggleLive:
      return setLiveMode(2);
    case cmd::kBiggerFont:
      return zoomFont(1);
    case cmd::kSmallerFont:
      return zoomFont(-1);
    case cmd::kResetFontSize:
      // The size is set directly first, so the zoom call that follows passes a step of 0 and not a
      // change of size.
      state_->settings_.appearance.fontSize = kResetFontPoints;
      return zoomFont(0);
    case cmd::kSplitRight:
      return splitActiveView(false);
    case cmd::kSplitDown:
      return splitActiveView(true);
    case cmd::kCloseSplit:
      return closeSplit();
    case cmd::kNextTab:
      return stepTab(1);
    case cmd::kPreviousTab:
      return stepTab(-1);
    case cmd::kNextPane:
      return focusNextPane(1);
    case cmd::kPreviousPane:
      return focusNextPane(-1);
    case cmd::kWhenClosingAsk:
    case cmd::kWhenClosingMinimize:
    case cmd::kWhenClosingExit:
      state_->settings_.general.closeAction = kCloseActionOfCommand[id - cmd::kWhenClosingAsk];
      scheduleSettingsSave();
      return setStatus(std::u16string(kCloseActionTexts[id - cmd::kWhenClosingAsk]));
    case cmd::kLinkedExitAsk:
    case cmd::kLinkedExitClose:
    case cmd::kLinkedExitLeaveRunning:
      state_->settings_.general.linkedWindowsOnExit = static_cast<std::uint8_t>(id - cmd::kLinkedExitAsk);
      scheduleSettingsSave();
      return setStatus(std::u16string(kLinkedExitTexts[id - cmd::kLinkedExitAsk]));
    case cmd::kReopenWorkspaceAtStart:
      state_->settings_.general.restoreWorkspace = !state_->settings_.general.restoreWorkspace;
      scheduleSettingsSave();
      // Asked after the setting has been flipped, so the answer is taken with the new value in
      // place. The saves are started or stopped at once, without waiting for the next start.
      if (sessionPersistenceEnabled()) {
        components_->session_->startWorkspaceSaves();
      } else {
        components_->session_->stopWorkspaceSaves();
      }
      return setStatus(state_->settings_.general.restoreWorkspace
                           ? u"The workspace is reopened when Varnek starts"
                           : u"Varnek starts with an empty workspace");
    case cmd::kAbout:
      return showAbout();
    case cmd::kHeapReport:
    case cmd::kHeapReportCompacted:
      return writeHeapReport(id == cmd::kHeapReportCompacted);
    case cmd::kDoNothing:
      return;
    default:
      break;
  }
  // Both dispatchers report whether they took the id. Only when the two have declined does the
  // user see the refusal, so a new dispatcher belongs before that text.
  if (dispatchViewCommand(id)) return;
  if (components_->bottomPanel_->dispatchPanelCommand(id)) return;
  setStatus(u"This command is not available yet.", true);
}

void CMainFrame::closeAllViews() {
  if (!state_->workspace_) return;
  // Subscribers are told before closeAll, while the workspace still holds the documents they may
  // need to let go of.
  state_->events_.everyDocumentClosing.notify();
  state_->workspace_->closeAll();
  // The per-view records are dropped along with the views, and the last activated view goes back
  // to 0, its initial value. The refresh comes last so that it draws from the emptied state.
  state_->tailStates_.clear();
  state_->lastActivatedView_ = 0;
  refreshWorkspaceView();
}

void CMainFrame::showAbout() {
  CAboutDlg about(state_->start_->build, state_->start_->paths, this);
  about.exec();
}

// Does nothing unless the diagnostics file is open; in that case the heap is not compacted either
// and the report number does not advance.
void CMainFrame::writeHeapReport(bool compact) {
  if (!diagnosticsFileOpen()) return;
  if (compact) compactHeap();
  // The clock starts after any compaction, so the reported milliseconds cover reading the heap and
  // process statistics only.
  const auto started = std::chrono::steady_clock::now();
  const HeapStatistics heap = readHeapStatistics();
  const Result<ProcessStatistics> process = readProcessStatistics();
  const double walkMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  // The counter is raised before use, so the window's first report is number 1. The process
  // statistics are passed on as a Result, so a failed reading does not stop the line from being
  // written.
  writeDiagnosticLine(heapReportLine(++state_->heapReports_, compact, process, heap, walkMs));
}

}  // namespace qv::app

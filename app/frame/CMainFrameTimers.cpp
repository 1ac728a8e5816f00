// The frame's numbered timers: a timer repeats until its handler kills it, so the one-shot timers kill
// themselves first, and work that the expiry starts may start the timer again.

#include "app/alerts/AlertsComponent.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/inspectorfacts/InspectorComponent.h"
#include "app/jobsview/JobsComponent.h"
#include "app/linked/LinkedWindowsComponent.h"
#include "app/livesources/LiveSourcesComponent.h"
#include "app/localconfig/FolderConfigComponent.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/output/OutputComponent.h"
#include "app/recent/RecentComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/session/SessionComponent.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/topchrome/TopChromeComponent.h"
#include "core/diagnostics/PerfClock.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::OnTimer(int number) {
  switch (number) {
    case 1:
      onTick();
      break;
    case 2:
      alerts().onSummaryTimer();
      break;
    case 3:
      state_->timers_.kill(3);
      components_->liveSources_->retryPendingReads();
      break;
    case 4:
      state_->timers_.kill(4);
      saveSettings(false);
      break;
    case 5:
      state_->timers_.kill(5);
      components_->recent_->saveRecentList();
      break;
    case 6:
      state_->timers_.kill(6);
      components_->inspector_->onInspectorTimer();
      break;
    case 7:
      state_->timers_.kill(7);
      updateTrayIcon();
      break;
    case 8:
      state_->timers_.kill(8);
      components_->bottomPanel_->applyToolPanelState();
      break;
    case 9:
      state_->timers_.kill(9);
      components_->output_->startAppLogFile(false);
      break;
    case 10:
      components_->chrome_->createTopChromeSearchBox();
      break;
    case 12:
      state_->timers_.kill(12);
      components_->status_->updateStatusStrip();
      break;
    case 13:
      components_->bottomPanel_->onRecordPaneTimer();
      break;
    case 17:
      components_->mcpCalls_->pollPendingTools();
      break;
    case 14:
      components_->linkedWindows_->reportToPrimary();
      break;
    case 15:
      components_->linkedWindows_->trySuccession();
      break;
    case 16:
      components_->linkedWindows_->exitWithLinkedWindows();
      break;
    case 18:
      components_->linkedWindows_->pushPeers();
      break;
    case 19:
      state_->timers_.kill(19);
      components_->session_->saveWorkspace();
      break;
    case 20:
      // The previous session first, so that the start requests open into it.
      state_->timers_.kill(20);
      components_->session_->restoreSession();
      removeTemporaryFilesAtStart();
      components_->session_->setSessionRestorePending(false);
      runStartRequests();
      runHeldRequests();
      break;
    case 21:
      components_->session_->saveWorkspace();
      break;
    default:
      // The export service's progress (11) and the monitoring tick (22) run on timers of their own.
      break;
  }
}

void CMainFrame::onTick() {
  components_->series_->onRotationTick();
  if (state_->workspace_) {
    const std::int64_t now = preciseNow();
    for (const std::uint32_t documentId : state_->workspace_->fileDocumentIds())
      if (DocumentSession* session = state_->workspace_->findEntryById(documentId))
        session->checkReadStall(now);
  }
  if (state_->workspace_ && ++state_->tickCount_ % 2 == 0)
    components_->folderConfig_->startLocalConfigCheck();
  components_->eventTabs_->onTick();
  components_->jobs_->reportJobHistoryHealth();
  refreshJobProgress();
  // A hidden or minimised window has nothing to show; its documents still follow their files through
  // the monitor's messages.
  if (!isVisible() || isMinimized()) return;
  if (DocumentSession* active = activeDocument())
    components_->status_->updateGrowthMeter(*active, preciseNow());
  components_->status_->updateStatusStrip();
  components_->liveSources_->updateWatchVisibility();
  components_->inspector_->refreshActiveViewState();
}

}  // namespace qv::app

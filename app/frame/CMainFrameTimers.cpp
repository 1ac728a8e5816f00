// The frame's numbered timers: a timer repeats until its handler kills it, so the one-shot timers kill
// themselves first, and work that the expiry starts may start the timer again.

#include "app/alerts/AlertsComponent.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/frame/CMainFrame.h"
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
      timers_.kill(3);
      liveSources_->retryPendingReads();
      break;
    case 4:
      timers_.kill(4);
      saveSettings(false);
      break;
    case 5:
      timers_.kill(5);
      recent_->saveRecentList();
      break;
    case 6:
      timers_.kill(6);
      inspector_->onInspectorTimer();
      break;
    case 7:
      timers_.kill(7);
      updateTrayIcon();
      break;
    case 8:
      timers_.kill(8);
      bottomPanel_->applyToolPanelState();
      break;
    case 9:
      timers_.kill(9);
      output_->startAppLogFile(false);
      break;
    case 10:
      chrome_->createTopChromeSearchBox();
      break;
    case 12:
      timers_.kill(12);
      status_->updateStatusStrip();
      break;
    case 13:
      bottomPanel_->onRecordPaneTimer();
      break;
    case 17:
      mcpCalls_->pollPendingTools();
      break;
    case 14:
      linkedWindows_->reportToPrimary();
      break;
    case 15:
      linkedWindows_->trySuccession();
      break;
    case 16:
      linkedWindows_->exitWithLinkedWindows();
      break;
    case 18:
      linkedWindows_->pushPeers();
      break;
    case 19:
      timers_.kill(19);
      session_->saveWorkspace();
      break;
    case 20:
      // The previous session first, so that the start requests open into it.
      timers_.kill(20);
      session_->restoreSession();
      removeTemporaryFilesAtStart();
      session_->setSessionRestorePending(false);
      runStartRequests();
      runHeldRequests();
      break;
    case 21:
      session_->saveWorkspace();
      break;
    default:
      // The export service's progress (11) and the monitoring tick (22) run on timers of their own.
      break;
  }
}

void CMainFrame::onTick() {
  series_->onRotationTick();
  if (workspace_) {
    const std::int64_t now = preciseNow();
    for (const std::uint32_t documentId : workspace_->fileDocumentIds())
      if (DocumentSession* session = workspace_->findEntryById(documentId)) session->checkReadStall(now);
  }
  if (workspace_ && ++tickCount_ % 2 == 0) folderConfig_->startLocalConfigCheck();
  eventTabs_->onTick();
  jobs_->reportJobHistoryHealth();
  refreshJobProgress();
  // A hidden or minimised window has nothing to show; its documents still follow their files through
  // the monitor's messages.
  if (!isVisible() || isMinimized()) return;
  if (DocumentSession* active = activeDocument()) status_->updateGrowthMeter(*active, preciseNow());
  status_->updateStatusStrip();
  liveSources_->updateWatchVisibility();
  inspector_->refreshActiveViewState();
}

}  // namespace qv::app

// The window's own timers: the second's tick, the deferred saves and the steps that wait until the
// window is up. Each feature keeps its timers itself; the window stops them all when it closes.

#include "app/alerts/AlertsComponent.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/folderconfig/FolderConfigComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/framehost/FeatureTimer.h"
#include "app/inspector/InspectorComponent.h"
#include "app/jobsview/JobsComponent.h"
#include "app/linked/LinkedWindowsComponent.h"
#include "app/livesources/LiveSourcesComponent.h"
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

void CMainFrame::makeFrameTimers() {
  using Kind = FeatureTimer::Kind;
  state_->tickTimer_ = std::make_unique<FeatureTimer>(Kind::Repeating, [this] { onTick(); });
  state_->settingsSaveTimer_ = std::make_unique<FeatureTimer>(Kind::OneShot, [this] { saveSettings(false); });
  state_->trayRefreshTimer_ = std::make_unique<FeatureTimer>(Kind::OneShot, [this] { updateTrayIcon(); });
  state_->sessionRestoreTimer_ =
      std::make_unique<FeatureTimer>(Kind::OneShot, [this] { restoreSessionAtStart(); });
  state_->toolPanelTimer_ = std::make_unique<FeatureTimer>(
      Kind::OneShot, [this] { components_->bottomPanel_->applyToolPanelState(); });
  state_->appLogFileTimer_ =
      std::make_unique<FeatureTimer>(Kind::OneShot, [this] { components_->output_->startAppLogFile(false); });
}

void CMainFrame::stopTimers() {
  for (FeatureTimer* timer :
       {state_->tickTimer_.get(), state_->settingsSaveTimer_.get(), state_->trayRefreshTimer_.get(),
        state_->sessionRestoreTimer_.get(), state_->toolPanelTimer_.get(), state_->appLogFileTimer_.get()})
    timer->stop();
  components_->forEach([](IFrameComponent& component) { component.shutdown(); });
}

void CMainFrame::scheduleSettingsSave(std::int64_t delayMs) {
  state_->settingsSaveTimer_->start(delayMs);
}

void CMainFrame::scheduleTrayRefresh(std::int64_t delayMs) {
  state_->trayRefreshTimer_->start(delayMs);
}

void CMainFrame::restoreSessionAtStart() {
  // The previous session first, so that the start requests open into it.
  components_->session_->restoreSession();
  removeTemporaryFilesAtStart();
  components_->session_->setSessionRestorePending(false);
  runStartRequests();
  runHeldRequests();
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

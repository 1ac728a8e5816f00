// Results that background work posted to the window: the tail monitor's news of a watched file and a
// document's job progress, applied to the sessions and shown in their views.

#include <algorithm>

#include "app/alerts/AlertsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/gotodialog/GoToComponent.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/text/DisplayText.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/PathHelpers.h"
#include "sources/gate/AsyncReadGate.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::int64_t kPendingReadRetryMs = 300;

}  // namespace

void CMainFrame::openMonitoredSources() {
  monitoring_->openMonitoredSources();
}

void CMainFrame::OnBackgroundMonitorResults(std::uint64_t watchKey) {
  if (!tailMonitor_ || exiting_) return;
  if (series_->onSeriesFolderWatch(watchKey)) return;
  // Taking the observation lets the monitor report the next change of this watch.
  const std::optional<PathObservation> observation = tailMonitor_->takeObservation(watchKey);
  const auto found = watchDocuments_.find(watchKey);
  // A watch of a document closed meanwhile: nothing to apply.
  if (found == watchDocuments_.end()) {
    (void)monitoring_->onBackgroundWatch(watchKey, observation);
    return;
  }
  applyDocumentChange(found->second, observation);
}

void CMainFrame::OnMetricsUpdate() {
  // Cleared first, so that samples arriving from here on post again.
  metrics_->metricsPosted()->store(false);
  if (exiting_ || !workspace_) return;
  monitoring_->evaluateMetricAlerts();
  if (workspaceView_ != nullptr) workspaceView_->refreshMetricsViews();
  if (CMetricsPanel* panel = metrics_->metricsPanel()) panel->onNewSamples();
  if (metrics_->activeMetricsView() != nullptr) requestStatusStripRefresh();
}

void CMainFrame::OnDocumentChanged(std::uint32_t documentId) {
  if (exiting_ || !workspace_) return;
  if (monitoring_->onBackgroundDocumentChanged(documentId)) return;
  DocumentSession* session = workspace_->findEntryById(documentId);
  if (session == nullptr) return;
  // The job's flags are cleared so that the next change posts again.
  const bool changed = session->takeChanges();
  // An archive entry is not watched: its change is applied without an observation.
  if (session->options().archiveMember) applyDocumentChange(documentId, std::nullopt);
  goTo_->onTimeJobProgress(*session);
  alerts().takeLiveAlertMatches(documentId);
  if (!changed) return;
  onIndexJobProgress(*session);
  if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(documentId);
  const ViewState* active = workspace_->activeView();
  if (active != nullptr && active->documentId == documentId) requestStatusStripRefresh();
}

void CMainFrame::applyDocumentChange(std::uint32_t documentId,
                                     const std::optional<PathObservation>& observation) {
  if (!workspace_) return;
  DocumentSession* session = workspace_->findEntryById(documentId);
  if (session == nullptr) return;
  const LiveStatus before = session->liveStatus();
  ObserveResult result;
  {
    // A file on a share answers its tail check later (the result asks to retry), never holding the window.
    const NonBlockingReadScope noWaiting;
    result = session->refresh(observation);
  }
  followWatchPath(documentId);

  // A new file under the same name (renamed away, or deleted and made again): the tab follows it.
  session->takeReplacedFiles();
  const std::uint64_t replacements = session->liveState()->replacements.load(std::memory_order_acquire);
  if (series_->state()) {
    std::uint64_t& seen = series_->state()->replacementsSeen[documentId];
    if (replacements > seen) series_->announceSameNameRotation(documentId);
    seen = replacements;
  }

  if (session->liveStatus() != before) {
    updateSourceProblems(*session);
    // The series' file went away: its tracker looks for the file that follows it now, not at its next
    // rescan.
    if (session->liveStatus() == LiveStatus::Missing) series_->requestSeriesScanOf(documentId);
  }

  if (result.restarted) {
    // The bytes shown may be gone (truncated or replaced): every view of the document starts over
    // within the new size, in the workspace's record and in the frame's own positions.
    workspace_->resetViewsOfDocument(documentId, true);
    // A copy-and-truncate rotation left the old lines in a new generation beside the file.
    series_->requestRotationHistory(documentId);
    const std::uint64_t size = session->size();
    for (const std::uint32_t viewId : workspace_->viewsOfDocument(documentId)) {
      const auto tail = tailStates_.find(viewId);
      if (tail == tailStates_.end()) continue;
      TailViewState& state = tail->second;
      state.top = std::min(state.top, size);
      state.topValid = false;
      state.topRow = 0;
      state.caret = std::min(state.caret, size);
      state.anchor = state.caret;
      state.pausedAt = std::min(state.pausedAt, size);
      state.searchShown = false;
      state.markShown = false;
    }
  }

  if (result.changed || result.restarted) {
    if (workspaceView_ != nullptr) {
      workspaceView_->refreshViewsOfDocument(documentId);
      if (result.restarted) workspaceView_->layoutViews();
    }
    const ViewState* active = workspace_->activeView();
    if (active != nullptr && active->documentId == documentId) {
      if (result.restarted) {
        updateStatusStrip();
      } else {
        requestStatusStripRefresh();
      }
    }
  }
  if (result.retry) {
    pendingReads_.insert(documentId);
    timers_.start(3, kPendingReadRetryMs);
  }
}

void CMainFrame::retryPendingReads() {
  const std::set<std::uint32_t> pending = std::exchange(pendingReads_, {});
  if (!workspace_) return;
  for (const std::uint32_t documentId : pending) {
    const DocumentSession* session = workspace_->findEntryById(documentId);
    if (session == nullptr) continue;
    const auto watch = documentWatches_.find(documentId);
    // A network file is looked at by the monitor's workers: the window thread must not block on it.
    if (watch != documentWatches_.end() && tailMonitor_ &&
        classifyPathLocation(session->path()) == PathLocation::Network) {
      tailMonitor_->markChanged(watch->second);
      continue;
    }
    applyDocumentChange(documentId, fileIdentityOf(session->path()));
  }
}

void CMainFrame::updateWatchVisibility() {
  if (!tailMonitor_ || !workspace_) return;
  std::set<std::uint64_t> visible;
  if (isVisible() && !isMinimized()) {
    const LayoutTree& layout = workspace_->layout();
    for (const std::uint32_t paneId : layout.paneIds()) {
      const LayoutNode* pane = layout.findPane(paneId);
      if (pane == nullptr || pane->pane().tabs.empty()) continue;
      const LayoutPane& tabs = pane->pane();
      const std::uint32_t viewId = tabs.tabs[std::min<std::size_t>(tabs.active, tabs.tabs.size() - 1)];
      const ViewState* view = workspace_->findView(viewId);
      if (view == nullptr || !tabLive(viewId)) continue;
      if (const auto watch = documentWatches_.find(view->documentId); watch != documentWatches_.end())
        visible.insert(watch->second);
    }
  }
  for (const std::uint64_t key : visibleWatches_)
    if (visible.count(key) == 0) tailMonitor_->setFollowing(key, false);
  for (const std::uint64_t key : visible)
    if (visibleWatches_.count(key) == 0) tailMonitor_->setFollowing(key, true);
  visibleWatches_ = std::move(visible);
}

}  // namespace qv::app

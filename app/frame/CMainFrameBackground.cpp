// Results that background work posted to the window: a document's job progress and new metric
// samples, shown in their views.

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::openMonitoredSources() {
  components_->monitoring_->openMonitoredSources();
}

void CMainFrame::OnMetricsUpdate() {
  // Cleared first, so that samples arriving from here on post again.
  state_->metricsPosted_->store(false);
  if (state_->exiting_ || !state_->workspace_) return;
  components_->monitoring_->evaluateMetricAlerts();
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->repaintMetricsViews();
  state_->events_.metricsSampled.notify();
}

void CMainFrame::OnDocumentChanged(std::uint32_t documentId) {
  if (state_->exiting_ || !state_->workspace_) return;
  if (components_->monitoring_->onBackgroundDocumentChanged(documentId)) return;
  DocumentSession* session = state_->workspace_->findEntryById(documentId);
  if (session == nullptr) return;
  // The job's flags are cleared so that the next change posts again.
  const bool changed = session->takeChanges();
  state_->events_.documentChanged.notify(*session, changed);
  if (!changed) return;
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->refreshViewsOfDocument(documentId);
  const ViewState* active = state_->workspace_->activeView();
  if (active != nullptr && active->documentId == documentId)
    components_->status_->requestStatusStripRefresh();
}

}  // namespace qv::app

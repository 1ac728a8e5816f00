// Results that background work posted to the window: a document's job progress and new metric
// samples, shown in their views.

#include "app/alerts/AlertsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/gotodialog/GoToComponent.h"
#include "app/jobsview/JobsComponent.h"
#include "app/livesources/LiveSourcesComponent.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/metricspanel/CMetricsPanel.h"
#include "app/monitoring/MonitoringComponent.h"
#include "app/problems/ProblemsComponent.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/status/StatusComponent.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::openMonitoredSources() {
  monitoring_->openMonitoredSources();
}

void CMainFrame::OnMetricsUpdate() {
  // Cleared first, so that samples arriving from here on post again.
  metrics_->metricsPosted()->store(false);
  if (exiting_ || !workspace_) return;
  monitoring_->evaluateMetricAlerts();
  if (workspaceView_ != nullptr) workspaceView_->refreshMetricsViews();
  if (CMetricsPanel* panel = metrics_->metricsPanel()) panel->onNewSamples();
  if (metrics_->activeMetricsView() != nullptr) status_->requestStatusStripRefresh();
}

void CMainFrame::OnDocumentChanged(std::uint32_t documentId) {
  if (exiting_ || !workspace_) return;
  if (monitoring_->onBackgroundDocumentChanged(documentId)) return;
  DocumentSession* session = workspace_->findEntryById(documentId);
  if (session == nullptr) return;
  // The job's flags are cleared so that the next change posts again.
  const bool changed = session->takeChanges();
  // An archive entry is not watched: its change is applied without an observation.
  if (session->options().archiveMember) liveSources_->applyDocumentChange(documentId, std::nullopt);
  goTo_->onTimeJobProgress(*session);
  alerts().takeLiveAlertMatches(documentId);
  if (!changed) return;
  jobs_->onIndexJobProgress(*session);
  if (workspaceView_ != nullptr) workspaceView_->refreshViewsOfDocument(documentId);
  const ViewState* active = workspace_->activeView();
  if (active != nullptr && active->documentId == documentId) status_->requestStatusStripRefresh();
}

}  // namespace qv::app

// The window's side of evidence and file fingerprints: making the two components, and what they ask of
// the window (the job feeds, the panel, Metric Sets, incidents, the table export).

#include "app/evidence/EvidenceComponent.h"
#include "app/filehash/FileHashComponent.h"
#include "app/forensic/ForensicComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/messages/FrameMessages.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/jobsview/JobsComponent.h"
#include "app/managealerts/ManageAlertsComponent.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "incidents/store/IncidentStore.h"
#include "metrics/sets/MetricSetStore.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

void CMainFrame::createEvidenceComponents() {
  // Their services post the window's services message, which they take in when it arrives.
  std::function<void()> post = [frame = this, alive = alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::AlertHistoryLoaded);
  };
  EvidenceSetup setup;
  setup.role = role_;
  setup.safeMode = start_->global.safeMode;
  setup.paths = start_->paths;
  setup.build = start_->build;
  setup.postServices = post;
  evidence_ = std::make_unique<EvidenceComponent>(EvidenceComponent::Hosts{*this, *this, *this, *this, *this},
                                                  std::move(setup));
  evidence_->registerCommands(commandTable_);
  fileHashes_ = std::make_unique<FileHashComponent>(FileHashComponent::Hosts{*this, *this, *this, *this},
                                                    start_->build, std::move(post));
  fileHashes_->registerCommands(commandTable_);
}

void CMainFrame::refreshJobProgress() {
  bool changed = false;
  if (evidence_) changed = evidence_->syncEvidenceJobFeed() || changed;
  if (incidents_->incidentStore()) changed = incidents_->syncIncidentJobFeed() || changed;
  if (fileHashes_) changed = fileHashes_->syncFileHashJobFeed() || changed;
  if (changed)
    jobs_->refreshJobViews();
  else
    jobs_->refreshJobsView();
}

void CMainFrame::refreshActiveToolView() {
  if (bottomPanel_->toolPanel() != nullptr) bottomPanel_->toolPanel()->refreshActiveView();
}

std::optional<MetricSet> CMainFrame::findMetricSet(std::u16string_view id) {
  return metrics_->metricSets().find(id);
}

std::u16string CMainFrame::dataNodeId() {
  return mcpCalls_->nodeId();
}

std::vector<MetricSet> CMainFrame::capturableMetricSets() {
  return manageAlerts_->evidenceMetricSets();
}

std::vector<OccurrenceSummary> CMainFrame::linkableIncidents(std::uint64_t limit) {
  return incidents_->linkableIncidents(limit);
}

void CMainFrame::incidentLinksChanged() {
  incidents_->incidentLinksChanged();
}

void CMainFrame::exportFileHashes(QWidget* owner, HashExportRequest request) {
  tableExport().exportFileHashes(owner, std::move(request));
}

bool CMainFrame::refuseWhenMemoryOnly(std::u16string_view what) {
  return forensic_->refuseEvidenceInMemoryOnly(what);
}

}  // namespace qv::app

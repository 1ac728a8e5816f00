// The window's side of evidence and file fingerprints: making the two components with their host, and
// following the job feeds of the work they, and incident captures, do on their own.

#include "app/evidence/EvidenceComponent.h"
#include "app/filehash/FileHashComponent.h"
#include "app/forensic/ForensicComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/hosts/alerts/FrameEvidenceHost.h"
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
  evidenceHost_ = std::make_unique<FrameEvidenceHost>(*this);
  EvidenceSetup setup;
  setup.role = role_;
  setup.safeMode = start_->global.safeMode;
  setup.paths = start_->paths;
  setup.build = start_->build;
  setup.postServices = post;
  evidence_ = std::make_unique<EvidenceComponent>(
      EvidenceComponent::Hosts{*evidenceHost_, *this, *this, *this, *this}, std::move(setup));
  evidence_->registerCommands(commandTable_);
  fileHashes_ = std::make_unique<FileHashComponent>(
      FileHashComponent::Hosts{*evidenceHost_, *this, *this, *this}, start_->build, std::move(post));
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

}  // namespace qv::app

// The window's side of evidence and file fingerprints: making the two components with their host, and
// following the job feeds of the work they, and incident captures, do on their own.

#include "app/evidence/EvidenceComponent.h"
#include "app/filehash/FileHashComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/frame/hosts/alerts/FrameEvidenceHost.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/framehost/peers/IJobFeed.h"
#include "app/incidents/CIncidentsView.h"
#include "app/jobsview/JobsComponent.h"
#include "app/managealerts/ManageAlertsComponent.h"
#include "app/metrics/IMetricSets.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "incidents/store/IncidentStore.h"
#include "metrics/sets/MetricSetStore.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {

void CMainFrame::createEvidenceComponents() {
  // Their services post the window's services message, which they take in when it arrives.
  std::function<void()> post = [frame = this, alive = state_->alive_] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::ServicesReady);
  };
  const FrameServices services = frameServices();
  // One adapter serves both: the evidence's needs of the window and the file hashes'.
  FrameEvidenceHost& host = components_->keep(std::make_unique<FrameEvidenceHost>(*this));
  EvidenceSetup setup;
  setup.role = state_->role_;
  setup.safeMode = state_->start_->global.safeMode;
  setup.paths = state_->start_->paths;
  setup.build = state_->start_->build;
  setup.postServices = post;
  // Made after every other component took its steps of the constructor: they take theirs here.
  auto evidence = std::make_unique<EvidenceComponent>(
      services, host, *components_->bottomPanel_, components_->peers().take<IMetricSets>(), std::move(setup));
  IFrameComponent& madeEvidence = *evidence;
  components_->add(std::move(evidence));
  madeEvidence.registerCommands(state_->commandTable_);
  madeEvidence.subscribe(state_->events_);
  auto fileHashes =
      std::make_unique<FileHashComponent>(services, host, state_->start_->build, std::move(post));
  IFrameComponent& madeFileHashes = *fileHashes;
  components_->add(std::move(fileHashes));
  madeFileHashes.registerCommands(state_->commandTable_);
  components_->evidenceReady();
}

void CMainFrame::refreshJobProgress() {
  bool changed = false;
  for (IJobFeed* feed : components_->peers().all<IJobFeed>()) changed = feed->syncJobFeed() || changed;
  if (changed)
    components_->jobs_->refreshJobViews();
  else
    components_->jobs_->refreshJobsView();
}

}  // namespace qv::app

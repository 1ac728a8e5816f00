#include "app/frame/hosts/panels/FrameJobsHost.h"

#include "app/evidence/CEvidenceView.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"

namespace qv::app {

JobList& FrameJobsHost::jobList() {
  return frame_.state().jobList_;
}

IndexJobs& FrameJobsHost::indexJobs() {
  return frame_.state().indexJobs_;
}

Workspace* FrameJobsHost::workspace() const {
  return frame_.state().workspace_.get();
}

void FrameJobsHost::refreshJobProgress() {
  frame_.refreshJobProgress();
}

void FrameJobsHost::exportJobs(JobExportRequest request) {
  frame_.tableExport().exportJobs(std::move(request));
}

bool FrameJobsHost::evidenceExists(const std::u16string& id) {
  const EvidenceComponent& evidence = frame_.evidence();
  // A package, a capture still running under that id, or the record of a capture that failed.
  if (const std::shared_ptr<EvidenceStore>& store = evidence.evidenceStore();
      store && (store->find(id) || store->findFailure(id)))
    return true;
  return evidence.evidenceService() && evidence.evidenceService()->findJob(id).has_value();
}

void FrameJobsHost::showEvidence(const std::u16string& id) {
  if (CEvidenceView* view = frame_.evidence().evidenceView()) view->showRow(id);
}

void FrameJobsHost::activateDocument(std::uint32_t viewId) {
  frame_.activateDocument(viewId);
}

}  // namespace qv::app

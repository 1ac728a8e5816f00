/*
 * Turns an AI client's ask into a capture request for the evidence service, admits it, and answers
 * with the package id and a job number, or with the problem text of the step that refused it. Once
 * the capture is admitted, the component is told of it first, because the job-list entry looked up
 * afterwards comes from that call.
 */
#include "app/evidence/McpEvidenceCapture.h"

#include "app/evidence/EvidenceComponent.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/request/EvidencePackageRequest.h"
#include "jobs/joblist/JobList.h"
#include "mcp/env/InvestigationEnvironment.h"

namespace qv::app {

mcp::EvidenceStart captureSearchEvidenceForAi(EvidenceComponent& evidence, IEvidenceHost& window,
                                              const mcp::EvidenceAsk& ask) {
  mcp::EvidenceStart started;
  EvidenceService* service = evidence.evidenceService().get();
  if (service == nullptr || window.workspace() == nullptr) {
    started.problem = u"The Evidence Store is not available here.";
    return started;
  }
  EvidencePackageRequest request;
  request.searchId = ask.searchNumber;
  request.recordsBefore = ask.recordsBefore;
  request.recordsAfter = ask.recordsAfter;
  request.reason = ask.reason;
  request.createdBy = {ask.requestedBy, ask.via, ask.client};
  if (!ask.investigationId.empty()) {
    request.investigation = true;
    request.investigationId = ask.investigationId;
    request.investigationOrigin = ask.client;
    request.accessPolicy = ask.accessPolicy;
    request.activity = ask.activity;
  }
  Checked<EvidenceCaptureRequest> capture = service->requestCapture(std::move(request), *window.workspace());
  if (!capture) {
    started.problem = capture.problem();
    return started;
  }
  // Copied out now, because admit() below takes the request by move.
  const std::u16string packageId = capture->manifest.packageId;
  // Read before admission, so that ids from here up to the later nextId() are the entries added
  // meanwhile: 12 before and 13 after leaves 12 to look at.
  const std::uint64_t firstJob = window.jobList().nextId();
  const auto captureId = service->admit(std::move(*capture));
  if (!captureId) {
    started.problem = captureId.problem();
    return started;
  }
  started.packageId = packageId;
  // The service's own id stands in when the loop below finds no evidence entry.
  started.jobId = *captureId;
  evidence.evidenceChanged();  // the capture gets its entry in the job list
  for (std::uint64_t id = firstJob; id < window.jobList().nextId(); ++id)
    if (const Job* job = window.jobList().entryOf(id); job != nullptr && job->type == JobType::Evidence)
      started.jobId = job->number;
  return started;
}

}  // namespace qv::app

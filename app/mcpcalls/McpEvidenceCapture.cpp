/*
 * Starts an evidence capture for the records a search found and reports either a package id with a
 * job number or a problem text. The search is collected first, then the redaction rules are
 * loaded, then the request is built and handed to the evidence service. Each step can end the call
 * early, leaving its reason in the problem field, and nothing is admitted before the last one.
 */
#include "app/mcpcalls/McpEvidenceCapture.h"

#include "app/evidence/CSaveEvidenceDlg.h"
#include "app/evidence/SearchEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/WindowStartRequest.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/redactionrules/RedactionRulesFile.h"
#include "jobs/joblist/JobList.h"
#include "mcp/env/InvestigationEnvironment.h"

namespace qv::app {

mcp::EvidenceStart captureSearchEvidenceForAi(CMainFrame& frame, const mcp::EvidenceAsk& ask) {
  mcp::EvidenceStart started;
  EvidenceService* service = frame.evidenceService();
  if (service == nullptr || frame.workspace() == nullptr) {
    started.problem = u"The Evidence Store is not available here.";
    return started;
  }
  SearchEvidence found;
  if (!collectSearchEvidence(frame, ask.searchNumber, {}, found, started.problem)) return started;
  std::u16string rulesError;
  const std::optional<std::vector<RedactionRule>> rules =
      loadEvidenceRedactionRules(redactionRulesFilePath(frame.startRequest().paths.dataFolder), rulesError);
  // Rules that fail to load stop the capture, so no package is made without the user's redactions.
  if (!rules) {
    started.problem = u"The redaction rules cannot be used: " + rulesError;
    return started;
  }
  SaveEvidenceChoices choices;
  choices.recordsBefore = ask.recordsBefore;
  choices.recordsAfter = ask.recordsAfter;
  std::optional<EvidenceCaptureRequest> request =
      searchEvidenceRequest(frame, found, choices, started.problem);
  if (!request) return started;
  EvidenceManifest& m = request->manifest;
  m.createdBy = {ask.requestedBy, ask.via, ask.client};
  m.reason = ask.reason;
  if (!ask.investigationId.empty()) {
    m.investigation.present = true;
    m.investigation.id = ask.investigationId;
    m.investigation.origin = ask.client;
    m.investigation.accessPolicy = ask.accessPolicy;
    request->activity = ask.activity;
  }
  request->userRules = *rules;
  // Copied now because the request, and the manifest inside it, is moved away by admit.
  const std::u16string packageId = m.packageId;
  // Taken before admit, so that jobs numbered from here on are those added since.
  const std::uint64_t firstJob = frame.jobList().nextId();
  const std::uint64_t captureId = service->admit(std::move(*request), &started.problem);
  if (captureId == 0) return started;
  started.problem.clear();
  started.packageId = packageId;
  started.jobId = captureId;
  frame.evidenceChanged();  // the capture gets its entry in the job list
  // Replaces the capture id with the number of the evidence job just listed; if none is found, the
  // capture id stays as the answer.
  for (std::uint64_t id = firstJob; id < frame.jobList().nextId(); ++id)
    if (const Job* job = frame.jobList().entryOf(id); job != nullptr && job->type == JobType::Evidence)
      started.jobId = job->number;
  return started;
}

}  // namespace qv::app

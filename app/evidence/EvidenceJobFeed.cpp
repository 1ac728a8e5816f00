/*
 * Keeps the job list in step with the evidence captures the service reports. Each sync reads all
 * statuses, gives a capture not met before an entry worded by evidenceJobTitle, passes on progress
 * while it runs, and closes the entry with what evidenceJobEnding makes of its final status.
 * Between calls, jobs_ pairs the id of each capture still followed with its job-list id, and
 * highestSeen_ holds the greatest capture id taken in. Together they keep an ended capture from
 * being listed twice, which relies on later captures having higher ids.
 */
#include "app/evidence/EvidenceJobFeed.h"

#include <algorithm>
#include <optional>

#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "evidence/capture/EvidenceJobStatus.h"
#include "evidence/capture/EvidenceService.h"
#include "jobs/joblist/JobList.h"
#include "jobs/jobtexts/JobTexts.h"

namespace qv {

namespace {

// The hits a saved package holds: those it lists without their records are not counted.
std::uint64_t keptHits(const EvidenceJobStatus& status) {
  // The smaller of the two is subtracted so the unsigned result can't wrap: 10 hits with 3 not
  // kept give 7, and 10 with 12 not kept give 0.
  return status.hits - std::min(status.hitsNotKept, status.hits);
}

// How a capture that ended ends its job: its status and outcome, and for a capture of a search's results
// the scope it covered.
struct EvidenceJobEnding {
  JobStatus status = JobStatus::Completed;
  std::u16string outcome;
  std::optional<JobScope> scope;
};

EvidenceJobEnding evidenceJobEnding(const EvidenceJobStatus& status) {
  EvidenceJobEnding ending;
  // Captures that don't come from a search leave the scope unset, and sync then keeps the one
  // evidenceJobTitle gave the entry.
  if (status.searchId != 0) {
    // The counts come from the kept scope when there is one, otherwise from the sources the
    // capture itself counted, where no number of unreadable ones is given. A kept scope of 12
    // entries, 3 with matches and 1 failed reads "12 sources in scope, 3 with matches, 1 could not
    // be read".
    const std::uint64_t inScope = status.scopeKept ? status.scope.entries : status.sources;
    const std::uint64_t withMatches =
        status.scopeKept ? status.scope.withMatches : status.contributingSources;
    const std::uint64_t unreadable = status.scopeKept ? status.scope.failed : 0;
    std::u16string summary = format(u"Search #{} - {} in scope, {} with matches", status.searchId,
                                    countNoun(inScope, u"source", u"sources"), withMatches);
    if (unreadable != 0) summary += format(u", {} could not be read", unreadable);
    ending.scope = JobScope{JobScopeKind::SearchScope, std::move(summary), {}, inScope};
  }
  switch (status.state) {
    case EvidenceJobState::saved:
      // Without a package size the hit counts are left out as well. With one, 10 hits of which 3
      // were not kept read "7 hits (3 not kept)" followed by the size.
      ending.outcome =
          status.packageBytes != 0
              ? format(u"saved, verified VALID - {}{}, {}", countNoun(keptHits(status), u"hit", u"hits"),
                       status.hitsNotKept == 0 ? std::u16string()
                                               : format(u" ({} not kept)", status.hitsNotKept),
                       formatByteSize(status.packageBytes))
              : std::u16string(u"saved, verified VALID");
      // A partial package is still saved, so it ends as Incomplete, not Failed. Only the first
      // reason fits the outcome line.
      if (!status.complete) {
        ending.status = JobStatus::Incomplete;
        ending.outcome += status.completenessReasons.empty()
                              ? std::u16string(u" - partial")
                              : u" - partial: " + status.completenessReasons.front();
      }
      break;
    case EvidenceJobState::failed:
      ending.status = JobStatus::Failed;
      ending.outcome = format(u"{} ({}) - nothing was preserved", status.message,
                              utf8ToUtf16(evidenceFailureCode(status.failureKind)));
      break;
    case EvidenceJobState::cancelled:
      ending.status = JobStatus::Cancelled;
      ending.outcome = status.message.empty() ? std::u16string(u"nothing was preserved") : status.message;
      break;
    // A running capture doesn't get here, as sync deals with that state before asking for an
    // ending.
    default:
      break;
  }
  return ending;
}

}  // namespace

JobSpec evidenceJobTitle(const EvidenceJobStatus& status) {
  JobSpec job;
  job.type = JobType::Evidence;
  job.title = u"Evidence capture";
  job.description = status.note;
  // The order decides: a whole-file name wins over a search id, and a capture with neither is
  // described by its number of records.
  if (!status.wholeFileName.empty()) {
    job.generatedDescription = u"Whole file " + status.wholeFileName + u" as evidence";
    job.scope = {JobScopeKind::Source, status.wholeFileName, {}, 1};
  } else if (status.searchId != 0) {
    job.generatedDescription =
        status.hits == 0
            ? format(u"Evidence from Search #{} - nothing found (what was searched is the evidence)",
                     status.searchId)
            : format(u"Evidence from Search #{} - {}", status.searchId,
                     countNoun(status.hits, u"hit", u"hits"));
    const std::u16string inScope = countNoun(status.scopeEntries, u"source", u"sources") + u" in scope";
    // A scope count of 0 is left out of the wording here and in the scope below, which then speaks
    // of the search's results.
    if (status.scopeEntries > 0) job.generatedDescription += u", " + inScope;
    job.scope = {JobScopeKind::SearchScope,
                 status.scopeEntries > 0 ? format(u"Search #{} - {}", status.searchId, inScope)
                                         : format(u"the results of Search #{}", status.searchId),
                 {},
                 status.scopeEntries};
    // Only a first choice: a linked incident replaces it further down.
    job.origin.object = {JobRefKind::Search, format(u"{}", status.searchId), {}};
  } else {
    const std::u16string records = countNoun(status.hits, u"record", u"records");
    job.generatedDescription = u"Evidence of " + records;
    job.scope = {JobScopeKind::Sources, records, {}, status.hits};
  }
  // The incident the package is linked to says more than the search it came from.
  if (!status.linkedIncident.empty())
    job.origin.object = {JobRefKind::Incident, status.linkedIncident, status.linkedIncident};
  // An AI client's capture is its job; the call that asked for it names itself when the list takes it in.
  job.origin.kind = status.requestedBy == u"aiClient" ? JobRequester::AiClient
                    : status.requestedBy == u"varnek" ? JobRequester::Varnek
                                                      : JobRequester::User;
  job.origin.via = status.via;
  // Set when the entry is made, which can be while the capture still runs, so the reference alone
  // doesn't prove that a package exists.
  job.result = {JobRefKind::Evidence, status.packageId, status.packageId};
  job.created = status.started;
  return job;
}

bool EvidenceJobFeed::sync(const EvidenceService& service, JobList& list, std::int64_t now) {
  bool changed = false;
  std::vector<EvidenceJobStatus> statuses = service.statuses();
  // Ascending order is needed by the highestSeen_ test: if new captures 4 and 5 came as 5, 4,
  // taking 5 first would make 4 look already told and it would never be listed.
  std::sort(statuses.begin(), statuses.end(),
            [](const EvidenceJobStatus& a, const EvidenceJobStatus& b) { return a.jobId < b.jobId; });
  for (const EvidenceJobStatus& status : statuses) {
    auto tracked =
        std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& job) { return job.first == status.jobId; });
    if (tracked == jobs_.end()) {
      // A capture seen for the first time gets its entry, even one that ended before this look; one
      // seen before and no longer followed has ended and been told already.
      if (status.jobId <= highestSeen_) continue;
      highestSeen_ = status.jobId;
      jobs_.emplace_back(status.jobId,
                         list.add(evidenceJobTitle(status), status.started != 0 ? status.started : now));
      // Looked up again because emplace_back may move the vector's storage and leave the old
      // iterator invalid.
      tracked = jobs_.end() - 1;
      changed = true;
    }
    const std::uint64_t job = tracked->second;
    if (status.state == EvidenceJobState::capturing) {
      list.setProgress(job, status.progress, status.phase);
      // Reported for every running capture, even when its progress equals that of the last call.
      changed = true;
      continue;
    }
    EvidenceJobEnding ending = evidenceJobEnding(status);
    if (ending.scope) list.setScope(job, std::move(*ending.scope));
    for (const std::u16string& warning : status.warnings) list.addWarning(job, warning);
    // The service's own end time is preferred; the caller's time stands in when it is 0.
    list.finish(job, ending.status, ending.outcome, status.ended != 0 ? status.ended : now);
    // Comes last because it invalidates the iterator. If the service still reports the capture
    // next time, its id is no longer tracked but not above highestSeen_, so it is passed over.
    jobs_.erase(tracked);
    changed = true;
  }
  return changed;
}

}  // namespace qv

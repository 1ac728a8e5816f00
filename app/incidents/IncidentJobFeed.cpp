/*
 * Pairs each capturing incident with the job that stands for it, so that the job list follows a
 * capture it knows nothing about. Tracking adds the job and remembers the pair; each later sync
 * asks the store for the incident's state and ends the job when that state is final. The pairs
 * live in memory alone, so a capture resumed after a restart has to be tracked again.
 */
#include "app/incidents/IncidentJobFeed.h"

#include <algorithm>

#include "core/base/Format.h"
#include "incidents/store/IncidentStore.h"
#include "jobs/joblist/JobList.h"
#include "jobs/jobtexts/JobTexts.h"

namespace qv {

void IncidentJobFeed::track(const std::u16string& id, const std::u16string& alertName, bool resumed,
                            JobList& list, std::int64_t now) {
  // A second call for an incident whose job still runs adds nothing.
  if (std::any_of(pending_.begin(), pending_.end(), [&](const auto& job) { return job.first == id; })) return;
  JobSpec job;
  job.type = JobType::Incident;
  job.title = u"Incident capture";
  job.generatedDescription =
      resumed ? format(u"Continue capturing incident {} of \"{}\" (Varnek restarted)", id, alertName)
              : format(u"Capture the evidence of \"{}\" for its incident", alertName);
  job.origin.kind = JobRequester::Alert;
  pending_.emplace_back(id, list.add(std::move(job), now));
}

bool IncidentJobFeed::sync(const IncidentStore& store, JobList& list, std::int64_t now) {
  bool changed = false;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // Missing (not written yet) or still capturing: the job goes on.
    const auto summary = store.find(it->first);
    if (!summary || !isFinishedState(summary->state)) {
      ++it;
      continue;
    }
    // An incident without a completion time ends its job at the time of this sync.
    const std::int64_t at = summary->completed > 0 ? summary->completed : now;
    // A finished state other than failed or complete ends the job as Incomplete, with the same
    // count of items.
    if (summary->state == IncidentState::failed)
      list.finish(it->second, JobStatus::Failed, u"the capture failed - the incident's details say why", at);
    else
      list.finish(it->second,
                  summary->state == IncidentState::complete ? JobStatus::Completed : JobStatus::Incomplete,
                  format(u"{} of {} complete", summary->itemsComplete,
                         countNoun(summary->items, u"evidence item", u"evidence items")),
                  at);
    // erase returns the next pair, which is why the loop header does not advance the iterator.
    it = pending_.erase(it);
    changed = true;
  }
  return changed;
}

}  // namespace qv

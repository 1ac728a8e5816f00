/*
 * Turns a document's index state into calls on the job list. A report with a wanted, incomplete
 * head index starts a job or updates the one running; a later report ends it, as does closing the
 * document. The id map joins these calls: a document has an entry from its job's start to its end,
 * and the ending paths act only on such an entry.
 */
#include "documents/indexjobs/IndexJobs.h"

#include <string>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/SizeText.h"
#include "documents/session/DocumentSession.h"

namespace qv {

namespace {

JobSpec indexJobSpec(std::u16string_view path) {
  const std::u16string name(fileNameOfPath(path));
  JobSpec newJob;
  newJob.type = JobType::Index;
  newJob.title = std::u16string(IndexJobs::kTitle);
  newJob.generatedDescription = u"Index the lines of " + name;
  newJob.origin.object = JobRef{JobRefKind::Document, std::u16string(path), name};
  newJob.scope = JobScope{JobScopeKind::Source, name, std::u16string(path), 1};
  return newJob;
}

// A tail that starts at 0 would mean a division by zero, so -1.0 is handed on instead of a share;
// 50 of 200 bytes scanned gives 0.25.
double headIndexFraction(const LineIndexState& state) {
  if (state.tailStart == 0) return -1.0;
  return static_cast<double>(state.headScannedTo) / static_cast<double>(state.tailStart);
}

}  // namespace

bool IndexJobs::onIndexJobProgress(JobList& jobs, const DocumentSession& session, std::int64_t now) {
  return report(jobs, session.id(), session.path(), session.lineIndexState(), now);
}

bool IndexJobs::report(JobList& jobs, std::uint32_t documentId, std::u16string_view path,
                       const LineIndexState& state, std::int64_t now) {
  const auto found = jobIds_.find(documentId);
  if (state.headWanted && !state.headComplete) {
    std::uint64_t jobId = found != jobIds_.end() ? found->second : 0;
    const Job* job = jobs.entryOf(jobId);
    // A remembered job that has left the list or is no longer active is not revived: a new one is
    // added and its id replaces the old.
    if (job == nullptr || !job->active()) {
      jobId = jobs.add(indexJobSpec(path), now);
      jobIds_[documentId] = jobId;
    }
    jobs.setProgress(
        jobId, headIndexFraction(state),
        format(u"{} of {}", formatByteSize(state.headScannedTo), formatByteSize(state.tailStart)));
    return true;
  }
  // An index that was complete before any report saw it running has no job, and none is added for
  // it now.
  if (found == jobIds_.end()) return false;
  if (state.headComplete) {
    jobs.finish(found->second, JobStatus::Completed, formatByteSize(state.tailStart) + u" indexed", now);
  } else {
    // The index restarted without a head (the file grew past the automatic limit): the job's work is gone.
    jobs.finish(found->second, JobStatus::Incomplete,
                format(u"{} of {}", formatByteSize(state.headScannedTo), formatByteSize(state.tailStart)),
                now);
  }
  jobIds_.erase(found);
  return true;
}

bool IndexJobs::documentClosed(JobList& jobs, std::uint32_t documentId, std::int64_t now) {
  const auto found = jobIds_.find(documentId);
  if (found == jobIds_.end()) return false;
  jobs.finish(found->second, JobStatus::Cancelled, kClosedOutcome, now);
  jobIds_.erase(found);
  return true;
}

std::uint64_t IndexJobs::jobOf(std::uint32_t documentId) const {
  const auto found = jobIds_.find(documentId);
  return found == jobIds_.end() ? 0 : found->second;
}

}  // namespace qv

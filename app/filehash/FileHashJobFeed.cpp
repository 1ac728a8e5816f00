/*
 * Turns the hash service's batches into job-list entries by comparing a snapshot of them with what
 * earlier calls remembered. A batch new to the feed gets a job, and its id pair is kept until the
 * batch ends; each later call moves that job on through start, progress and finish. The pairs and
 * the highest id seen are the only state between calls, so the same object must serve the same
 * service and list throughout. The caller supplies the time, used wherever a batch has none of its
 * own.
 */
#include "app/filehash/FileHashJobFeed.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "evidence/filehash/FileHashService.h"
#include "jobs/joblist/JobList.h"

namespace qv {

namespace {

// A run that was not cancelled is complete unless a file changed, could not be read or was not allowed.
JobStatus jobStatusOf(const FileHashService::Batch& batch) {
  // Cancellation outranks failed files, so the check comes before the counting.
  if (batch.state == FileHashService::BatchState::cancelled) return JobStatus::Cancelled;
  const std::size_t failed = batch.countWithStatus(FileHashStatus::changed) +
                             batch.countWithStatus(FileHashStatus::failed) +
                             batch.countWithStatus(FileHashStatus::denied);
  return failed != 0 ? JobStatus::Incomplete : JobStatus::Completed;
}

}  // namespace

bool FileHashJobFeed::sync(const std::shared_ptr<FileHashService>& service, JobList& list, std::int64_t now) {
  bool changed = false;
  std::vector<FileHashService::Batch> batches = service->batches();
  std::reverse(batches.begin(), batches.end());  // oldest first, so that jobs number in their order
  for (const FileHashService::Batch& batch : batches) {
    auto tracked =
        std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& job) { return job.first == batch.id; });
    const bool ended = batch.state == FileHashService::BatchState::finished ||
                       batch.state == FileHashService::BatchState::cancelled;
    if (tracked == jobs_.end()) {
      // A batch seen before and no longer followed has ended and been told already.
      if (batch.id <= highestSeen_) continue;
      // Raised as soon as the job is made, so the id is not added again once its pair is erased.
      // It depends on the oldest-first order: meeting 5 before 4 would shut 4 out.
      highestSeen_ = batch.id;
      JobSpec job;
      job.type = JobType::Hash;
      job.title = fileHashSummaryText(batch);
      job.description = batch.description;
      job.generatedDescription = job.title;
      if (batch.requester == u"aiClient") {
        job.origin.kind = JobRequester::AiClient;
        job.origin.via = batch.via;
        job.origin.request = u"varnek_hash_files";
      } else {
        job.origin.kind = JobRequester::User;
      }
      job.created = batch.created;
      if (batch.results.size() == 1) job.result = {JobRefKind::File, batch.results.front().path, {}};
      job.cancel = [service = std::weak_ptr<FileHashService>(service), id = batch.id] {
        if (const auto alive = service.lock()) alive->cancelBatch(id);
      };
      const bool waiting = batch.state == FileHashService::BatchState::waiting;
      const std::uint64_t jobId =
          waiting ? list.addQueued(std::move(job), now) : list.add(std::move(job), now);
      tracked = jobs_.insert(jobs_.end(), {batch.id, jobId});
      changed = true;
    }
    // A waiting batch keeps its queued job untouched; a later call finds its pair and starts it.
    if (batch.state == FileHashService::BatchState::waiting) continue;
    list.markStarted(tracked->second, batch.started != 0 ? batch.started : now);
    if (!ended) {
      // With no bytes to count there is no fraction, hence -1.0; 300 of 400 bytes gives 0.75.
      const double progress =
          batch.totalBytes == 0
              ? -1.0
              : std::min(1.0, static_cast<double>(batch.doneBytes) / static_cast<double>(batch.totalBytes));
      const std::size_t done = batch.results.size() - batch.countWithStatus(FileHashStatus::pending) -
                               batch.countWithStatus(FileHashStatus::hashing);
      list.setProgress(tracked->second, progress,
                       format(u"{} of {} - {}", done, batch.results.size(), formatByteSize(batch.doneBytes)));
      changed = true;
      continue;
    }
    list.finish(tracked->second, jobStatusOf(batch), fingerprintCountsText(batch),
                batch.finished != 0 ? batch.finished : now);
    // Comes after finish(), which still needs the job id from this pair. The loop runs over the
    // snapshot, so removing a pair does not disturb it.
    jobs_.erase(tracked);
    changed = true;
  }
  return changed;
}

}  // namespace qv

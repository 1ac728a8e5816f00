// The main frame's side of file fingerprints: the hash service, the commands that ask for the SHA-256
// of files (this file, the Explorer's selection), the "File SHA-256" window, its export and the
// job-list entries of hash batches.

#include <algorithm>
#include <filesystem>

#include "app/filehash/CFileHashDlg.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameMessages.h"
#include "core/base/Format.h"
#include "core/text/SizeText.h"
#include "core/text/Utf.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "evidence/filehash/FileHashExport.h"
#include "evidence/filehash/FileHashService.h"
#include "jobs/joblist/JobList.h"

namespace qv::app {

namespace {

constexpr std::uint32_t kCmdHashThisFile = 40872;
constexpr std::uint32_t kCmdFileHashResults = 40873;

// A run that was not cancelled is complete unless a file changed, could not be read or was not allowed.
JobStatus jobStatusOf(const FileHashService::Batch& batch) {
  // Tested before the counts, so a cancelled batch is reported as Cancelled even if some of its
  // files had already changed or failed.
  if (batch.state == FileHashService::BatchState::cancelled) return JobStatus::Cancelled;
  // Of five files with one changed and one denied, the sum is 2 and the batch ends Incomplete;
  // with none in these three statuses it ends Completed.
  const std::size_t failed = batch.countWithStatus(FileHashStatus::changed) +
                             batch.countWithStatus(FileHashStatus::failed) +
                             batch.countWithStatus(FileHashStatus::denied);
  return failed != 0 ? JobStatus::Incomplete : JobStatus::Completed;
}

}  // namespace

void CMainFrame::startFileHashes() {
  if (fileHashService_) return;
  // The callback holds its own share of the flag, so the flag can still be read after the frame is
  // gone; the raw frame pointer is used only while the flag reads true.
  std::shared_ptr<std::atomic<bool>> alive = alive_;
  fileHashService_ = std::make_shared<FileHashService>(backgroundExecutor_.get(), [frame = this, alive] {
    if (alive->load()) postFrameMessage(frame, FrameMessage::AlertHistoryLoaded);
  });
}

void CMainFrame::shutdownFileHashes() {
  // The pointer is kept after the shutdown, so a later startFileHashes() returns at once and makes
  // no second service.
  if (fileHashService_) fileHashService_->shutdown();
}

bool CMainFrame::isFileHashCommand(std::uint32_t id) const {
  return id == kCmdHashThisFile || id == kCmdFileHashResults;
}

// True means the id was one of ours, even when nothing could be hashed for want of an open
// document; false leaves the id to the caller. The ids tested here must match those in
// isFileHashCommand().
bool CMainFrame::dispatchFileHashCommand(std::uint32_t id) {
  if (id == kCmdFileHashResults) {
    showFileHashResults(0);
    return true;
  }
  if (id != kCmdHashThisFile) return false;
  const DocumentSession* document = activeDocument();
  if (document == nullptr) {
    setStatus(u"Open a file first - or select files in the File Explorer and choose Calculate SHA-256.",
              true);
    return true;
  }
  requestFileHashes({document->path()});
  return true;
}

void CMainFrame::requestFileHashes(const std::vector<std::u16string>& paths) {
  if (!fileHashService_ || paths.empty()) return;
  FileHashService::Request request;
  request.paths = paths;
  // Sizes go in by position, one for each path. A path whose size cannot be read still gets a 0,
  // because skipping it would shift the sizes after it: three paths with the second missing give,
  // say, 1200, 0, 50.
  for (const std::u16string& path : paths) {
    std::error_code failed;
    const auto size = std::filesystem::file_size(toUtf8(path), failed);
    request.expectedSizes.push_back(failed ? 0 : static_cast<std::uint64_t>(size));
  }
  std::u16string refusal;
  const std::uint64_t id = fileHashService_->request(std::move(request), &refusal);
  // Id 0 means the service refused the request and gave the reason in the text; no window opens
  // then.
  if (id == 0) {
    setStatus(u"SHA-256 not calculated: " + refusal, true);
    return;
  }
  refreshJobProgress();
  showFileHashResults(id);
}

void CMainFrame::showFileHashResults(std::uint64_t batchId) {
  if (!fileHashService_) return;
  FileHashResultsContext context;
  context.service = fileHashService_.get();
  context.batchId = batchId;
  context.exportResults = [this](QWidget* owner, const std::vector<FileHashResult>& results) {
    // Written in the background as a job of the job list, into a file that appears only once complete.
    tableExport().exportFileHashes(
        owner, HashExportRequest{results, {start_->build.version, preciseNow(), start_->build.commit}});
  };
  showFileHashDialog(this, context);
  refreshJobProgress();
}

// Works on a snapshot of the batches and is meant to be called repeatedly: each pass compares the
// snapshot with hashJobs_, the pairs of batch id and job id still being followed. It returns true
// on every pass that meets a running batch, even if its numbers stood still.
bool CMainFrame::syncFileHashJobFeed() {
  if (!fileHashService_) return false;
  bool changed = false;
  std::vector<FileHashService::Batch> batches = fileHashService_->batches();
  std::reverse(batches.begin(), batches.end());  // oldest first, so that jobs number in their order
  for (const FileHashService::Batch& batch : batches) {
    auto tracked = std::find_if(hashJobs_.begin(), hashJobs_.end(),
                                [&](const auto& job) { return job.first == batch.id; });
    const bool ended = batch.state == FileHashService::BatchState::finished ||
                       batch.state == FileHashService::BatchState::cancelled;
    if (tracked == hashJobs_.end()) {
      // A batch seen before and no longer followed has ended and been told already.
      if (batch.id <= hashJobsSeen_) continue;
      // This mark relies on ids rising from oldest to newest. If batch 7 were met before batch 6,
      // the mark would stand at 7 and batch 6 would never get a job.
      hashJobsSeen_ = batch.id;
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
      // The job holds only a weak reference, so an entry left in the list does not keep the
      // service alive, and cancelling after the service is gone does nothing.
      job.cancel = [service = std::weak_ptr<FileHashService>(fileHashService_), id = batch.id] {
        if (const auto alive = service.lock()) alive->cancelBatch(id);
      };
      const bool waiting = batch.state == FileHashService::BatchState::waiting;
      const std::uint64_t jobId = waiting ? jobList_.addQueued(std::move(job), preciseNow())
                                          : jobList_.add(std::move(job), preciseNow());
      tracked = hashJobs_.insert(hashJobs_.end(), {batch.id, jobId});
      changed = true;
    }
    if (batch.state == FileHashService::BatchState::waiting) continue;
    // Also reached by a batch that ended before any pass saw it running, so one pass can add,
    // start and finish its job. A start time of 0 means none was recorded, and the present time
    // stands in.
    jobList_.markStarted(tracked->second, batch.started != 0 ? batch.started : preciseNow());
    if (!ended) {
      // A total of 0 would make the division meaningless, so -1.0 is passed instead of a fraction.
      // Otherwise 50 of 200 bytes gives 0.25, and the cap holds the value at 1.0 if more bytes
      // were read than the total foresaw.
      const double progress =
          batch.totalBytes == 0
              ? -1.0
              : std::min(1.0, static_cast<double>(batch.doneBytes) / static_cast<double>(batch.totalBytes));
      // Files that failed count as done too: 10 results with 6 pending and 1 being hashed give 3.
      const std::size_t done = batch.results.size() - batch.countWithStatus(FileHashStatus::pending) -
                               batch.countWithStatus(FileHashStatus::hashing);
      jobList_.setProgress(
          tracked->second, progress,
          format(u"{} of {} - {}", done, batch.results.size(), formatByteSize(batch.doneBytes)));
      changed = true;
      continue;
    }
    jobList_.finish(tracked->second, jobStatusOf(batch), fingerprintCountsText(batch),
                    batch.finished != 0 ? batch.finished : preciseNow());
    // Erasing invalidates the iterator, so this must follow its last use in finish(). The batch
    // stays at or below hashJobsSeen_, which keeps the next pass from adding it again.
    hashJobs_.erase(tracked);
    changed = true;
  }
  return changed;
}

}  // namespace qv::app

// File fingerprints in the window: the hash service, its commands and window, and its job-list entries.

#include <algorithm>
#include <filesystem>

#include "app/commands/CommandIds.h"
#include "app/filehash/CFileHashDlg.h"
#include "app/filehash/FileHashComponent.h"
#include "app/framehost/CommandTable.h"
#include "app/framehost/IActiveViewSource.h"
#include "app/framehost/IStatusSink.h"
#include "app/framehost/ITaskExecutors.h"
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

// A run that was not cancelled is complete unless a file changed, could not be read or was not allowed.
JobStatus jobStatusOf(const FileHashService::Batch& batch) {
  if (batch.state == FileHashService::BatchState::cancelled) return JobStatus::Cancelled;
  const std::size_t failed = batch.countWithStatus(FileHashStatus::changed) +
                             batch.countWithStatus(FileHashStatus::failed) +
                             batch.countWithStatus(FileHashStatus::denied);
  return failed != 0 ? JobStatus::Incomplete : JobStatus::Completed;
}

}  // namespace

FileHashComponent::FileHashComponent(Hosts hosts, BuildIdentity build, std::function<void()> postServices)
    : host_(hosts.window),
      status_(hosts.status),
      activeView_(hosts.activeView),
      executors_(hosts.executors),
      build_(std::move(build)),
      postServices_(std::move(postServices)) {}

void FileHashComponent::startFileHashes() {
  if (fileHashService_) return;
  fileHashService_ = std::make_shared<FileHashService>(executors_.backgroundExecutor(), postServices_);
}

void FileHashComponent::shutdownFileHashes() {
  if (fileHashService_) fileHashService_->shutdown();
}

void FileHashComponent::registerCommands(CommandTable& table) {
  // The hash service starts after the first frame: until then its commands wait, grayed.
  table.add(
      cmd::kCalculateSha256, [this](std::uint16_t) { hashThisFile(); },
      [this](std::uint16_t) {
        return CommandItemState{fileHashService_ != nullptr && activeView_.activeDocument() != nullptr};
      },
      // Without a tab the command says what to open first.
      [this](std::uint16_t) { return fileHashService_ != nullptr; });
  table.add(
      cmd::kFileHashResults, [this](std::uint16_t) { showFileHashResults(0); },
      [this](std::uint16_t) { return CommandItemState{fileHashService_ != nullptr}; });
}

void FileHashComponent::hashThisFile() {
  const DocumentSession* document = activeView_.activeDocument();
  if (document == nullptr) {
    status_.setStatus(
        u"Open a file first - or select files in the File Explorer and choose Calculate SHA-256.", true);
    return;
  }
  requestFileHashes({document->path()});
}

void FileHashComponent::requestFileHashes(const std::vector<std::u16string>& paths) {
  if (!fileHashService_ || paths.empty()) return;
  FileHashService::Request request;
  request.paths = paths;
  for (const std::u16string& path : paths) {
    std::error_code failed;
    const auto size = std::filesystem::file_size(toUtf8(path), failed);
    request.expectedSizes.push_back(failed ? 0 : static_cast<std::uint64_t>(size));
  }
  std::u16string refusal;
  const std::uint64_t id = fileHashService_->request(std::move(request), &refusal);
  if (id == 0) {
    status_.setStatus(u"SHA-256 not calculated: " + refusal, true);
    return;
  }
  host_.refreshJobProgress();
  showFileHashResults(id);
}

void FileHashComponent::showFileHashResults(std::uint64_t batchId) {
  if (!fileHashService_) return;
  FileHashResultsContext context;
  context.service = fileHashService_.get();
  context.batchId = batchId;
  context.exportResults = [this](QWidget* owner, const std::vector<FileHashResult>& results) {
    host_.exportFileHashes(owner, HashExportRequest{results, {build_.version, preciseNow(), build_.commit}});
  };
  showFileHashDialog(host_.dialogOwner(), context);
  host_.refreshJobProgress();
}

bool FileHashComponent::syncFileHashJobFeed() {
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
      job.cancel = [service = std::weak_ptr<FileHashService>(fileHashService_), id = batch.id] {
        if (const auto alive = service.lock()) alive->cancelBatch(id);
      };
      const bool waiting = batch.state == FileHashService::BatchState::waiting;
      const std::uint64_t jobId = waiting ? host_.jobList().addQueued(std::move(job), preciseNow())
                                          : host_.jobList().add(std::move(job), preciseNow());
      tracked = hashJobs_.insert(hashJobs_.end(), {batch.id, jobId});
      changed = true;
    }
    if (batch.state == FileHashService::BatchState::waiting) continue;
    host_.jobList().markStarted(tracked->second, batch.started != 0 ? batch.started : preciseNow());
    if (!ended) {
      const double progress =
          batch.totalBytes == 0
              ? -1.0
              : std::min(1.0, static_cast<double>(batch.doneBytes) / static_cast<double>(batch.totalBytes));
      const std::size_t done = batch.results.size() - batch.countWithStatus(FileHashStatus::pending) -
                               batch.countWithStatus(FileHashStatus::hashing);
      host_.jobList().setProgress(
          tracked->second, progress,
          format(u"{} of {} - {}", done, batch.results.size(), formatByteSize(batch.doneBytes)));
      changed = true;
      continue;
    }
    host_.jobList().finish(tracked->second, jobStatusOf(batch), fingerprintCountsText(batch),
                           batch.finished != 0 ? batch.finished : preciseNow());
    hashJobs_.erase(tracked);
    changed = true;
  }
  return changed;
}

}  // namespace qv::app

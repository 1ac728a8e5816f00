#pragma once
// Turns admitted evidence requests into packages: each capture runs as a job in slices on the
// background executor, at most four at a time; the service keeps a short list of recent captures with
// their status and tells its owner when one ends. It never decides what goes into a package.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Checked.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/request/EvidencePackageRequest.h"
#include "evidence/request/EvidenceRequestContext.h"

namespace qv {

class TaskExecutor;
class Workspace;

class EvidenceService {
 public:
  using Environment = EvidenceCaptureEnvironment;
  using Context = EvidenceRequestContext;
  static constexpr std::size_t kMaxRunning = 4;
  static constexpr std::size_t kKeptEntries = 32;

  // `changed` runs on a worker thread whenever a capture ends; it must only post a message.
  EvidenceService(Environment environment, TaskExecutor* executor, std::function<void()> changed);
  EvidenceService(Environment environment, TaskExecutor* executor, Context context,
                  std::function<void()> changed);
  ~EvidenceService();
  EvidenceService(const EvidenceService&) = delete;
  EvidenceService& operator=(const EvidenceService&) = delete;

  // Checks what a caller wants kept against the open workspace and its searches and makes the capture
  // request, holding a lease on the search; or the refusal sentence. Window thread.
  Checked<EvidenceCaptureRequest> requestCapture(EvidencePackageRequest request, Workspace& workspace) const;
  // The new job id, or the refusal sentence.
  Checked<std::uint64_t> admit(EvidenceCaptureRequest request);
  std::optional<EvidenceJobStatus> statusOf(std::uint64_t jobId) const;
  std::optional<EvidenceJobStatus> findJob(std::u16string_view packageId) const;
  std::vector<EvidenceJobStatus> statuses() const;  // newest first
  // The statuses of the captures that ended since the last call, in the order they ended.
  std::vector<EvidenceJobStatus> takeFinished();
  void cancel(std::uint64_t jobId);
  void beginShutdown();

 private:
  struct Entry {
    std::shared_ptr<EvidenceCaptureJob> job;
    std::uint64_t jobId = 0;
    std::shared_ptr<std::function<bool()>> task;
  };
  // Shared with the posted tasks, which may still be queued or running while the service goes: a task
  // starts only while the service lives, and the service waits for the running ones to return.
  struct Presence {
    std::mutex mutex;
    std::condition_variable idle;
    bool alive = true;
    int running = 0;
  };
  void schedule(Entry& entry);
  bool captureTask(const std::shared_ptr<EvidenceCaptureJob>& job, std::uint64_t jobId,
                   const std::weak_ptr<std::function<bool()>>& task);

  Environment environment_;
  TaskExecutor* executor_;
  Context context_;
  std::function<void()> changed_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;  // oldest first
  std::vector<std::uint64_t> finished_;
  std::uint64_t nextJobId_ = 1;
  bool closing_ = false;
  std::shared_ptr<Presence> presence_ = std::make_shared<Presence>();
};

}  // namespace qv

#pragma once
// SHA-256 fingerprints of files on disk, computed in the background: each request is a batch, batches
// run one after another in request order, each file is read in slices of at most 64 MiB.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Checked.h"
#include "evidence/filehash/FileHashResult.h"

namespace qv {

class FileHasher;
class TaskExecutor;

// The files of one batch to hash, and who asked.
struct FileHashRequest {
  std::vector<std::u16string> paths;
  std::vector<std::uint64_t> expectedSizes;  // one per path, or none
  std::u16string requester = u"ui", via, description;
};

class FileHashService {
 public:
  static constexpr std::size_t kMaxFiles = 1'000;
  static constexpr std::size_t kMaxWaiting = 8;
  static constexpr std::size_t kKeptFinished = 32;
  static constexpr std::uint64_t kSliceBytes = 67'108'864;

  enum class BatchState : std::uint8_t { waiting = 0, running = 1, finished = 2, cancelled = 3 };

  struct Batch {
    std::uint64_t id = 0;
    BatchState state = BatchState::waiting;
    std::vector<FileHashResult> results;
    std::size_t position = 0;
    std::uint64_t totalBytes = 0, finishedBytes = 0, doneBytes = 0;
    std::int64_t created = 0, started = 0, finished = 0;
    std::u16string requester, via, description;
    std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
    std::size_t countWithStatus(FileHashStatus status) const;
  };

  FileHashService(TaskExecutor* executor, std::function<void()> changed);
  ~FileHashService();
  FileHashService(const FileHashService&) = delete;
  FileHashService& operator=(const FileHashService&) = delete;

  // The batch's id, or the refusal.
  Checked<std::uint64_t> request(FileHashRequest request);
  std::optional<Batch> snapshot(std::uint64_t id) const;
  std::vector<Batch> batches() const;  // newest first
  void cancelBatch(std::uint64_t id);
  void removeBatch(std::uint64_t id);
  void shutdown();

 private:
  void scheduleNext();  // with the mutex held
  bool hashSlice(const std::shared_ptr<Batch>& batch);

  TaskExecutor* executor_;
  std::function<void()> changed_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Batch>> batches_;  // in request order
  std::unique_ptr<FileHasher> hasher_;           // of the running batch, used by its task only
  std::uint64_t nextId_ = 1;
  bool running_ = false;
  bool closing_ = false;
  std::int64_t lastNotice_ = 0;
};

// "SHA-256 of app.log (1.2 MB)", "SHA-256 of 3 files"; and "2 fingerprints, 1 file could not be read".
std::u16string fileHashSummaryText(const FileHashService::Batch& batch);
std::u16string fingerprintCountsText(const FileHashService::Batch& batch);

}  // namespace qv

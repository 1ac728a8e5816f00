#pragma once
// The find job and the count job of one view. Each is shared by the window thread (which keeps it in
// the workspace's registry) and the worker that runs its slices: the cancel flag is read by the worker
// at every slice, and the outcome is written and read under the job's own lock.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "workspace/jobs/ViewFinder.h"

namespace qv {

class TaskExecutor;

struct ViewJobBase {
  static constexpr std::uint64_t kSliceBytes = 4 * 1024 * 1024;
  static constexpr std::int64_t kNotifyIntervalMs = 200;

  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::uint32_t viewId = 0;
  std::uint64_t searchId = 0;
  std::function<void(std::uint32_t)> notify;
  std::mutex mutex;
  // Under the mutex.
  bool finished = false;
  double progress = 0;
  std::u16string failure;

 protected:
  // Notifies while running at most every kNotifyIntervalMs, and always at the end.
  void notifyProgress(bool ended);
  std::int64_t lastNotifyMs_ = -1;
};

struct ViewFindJob : ViewJobBase {
  std::unique_ptr<IFindScan> scan;
  std::optional<FindMatch> match;  // under the mutex, once finished

  // One slice; true while it wants to run again.
  bool runSlice();
};

struct ViewCountJob : ViewJobBase {
  static constexpr std::size_t kSliceMatches = 20'000;
  static constexpr std::size_t kMaxPositions = 100'000;

  std::unique_ptr<IFindScan> scan;
  // Under the mutex.
  std::uint64_t count = 0;
  std::vector<FindMatch> positions;
  bool positionsIncomplete = false;

  bool runSlice();
};

// Queues the job's slices on `executor` under `name`; the task holds its own reference to the job.
void postViewJob(TaskExecutor& executor, std::shared_ptr<ViewFindJob> job);
void postViewJob(TaskExecutor& executor, std::shared_ptr<ViewCountJob> job);

}  // namespace qv

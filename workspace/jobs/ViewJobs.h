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

#include "documents/session/DocumentLiveState.h"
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
  // The document as it was at the start: a job stops when it is closed or read with another format.
  SharedDocumentLiveState liveState;
  std::uint64_t generation = 0;
  std::uint64_t formatRevision = 0;
  std::mutex mutex;
  // Under the mutex.
  bool finished = false;
  double progress = 0;
  std::u16string failure;
  bool waitingForReader = false;  // while running: its read waits for an archive reader to free
  // On the worker, after a slice that wants to run again: the pause before the next.
  std::int64_t retryAfterMs = 0;

 protected:
  // Cancelled, or the document was closed or its format changed since the start.
  bool stopped() const;
  // Notifies while running at most every kNotifyIntervalMs, and always at the end.
  void notifyProgress(bool ended);
  std::int64_t lastNotifyMs_ = -1;
};

struct ViewFindJob : ViewJobBase {
  // Closed (destroyed) by the worker as soon as the find ends.
  std::unique_ptr<IFindScan> scan;
  // Under the mutex, once finished.
  std::optional<FindMatch> match;
  bool wrapped = false;
  bool cancelled = false;

  // One slice; true while it wants to run again.
  bool runSlice();
};

struct ViewCountJob : ViewJobBase {
  static constexpr std::size_t kSliceMatches = 20'000;
  static constexpr std::size_t kMaxPositions = 100'000;

  std::unique_ptr<IFindScan> scan;
  // Set on the window thread before the job is posted: what the count covers.
  FindSettings query;
  std::uint64_t countedSize = 0;
  // Under the mutex. `failure` is the reason of an incomplete count.
  std::uint64_t total = 0;
  std::vector<std::uint64_t> positions;  // match starts in file order, the first kMaxPositions
  bool indexable = true;                 // every match start is kept
  bool incomplete = false;

  bool runSlice();
};

// Queues the job's slices on `executor`; the task holds its own reference to the job.
void postViewJob(TaskExecutor& executor, std::shared_ptr<ViewFindJob> job);
void postViewJob(TaskExecutor& executor, std::shared_ptr<ViewCountJob> job);

}  // namespace qv

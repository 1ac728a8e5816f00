#include "workspace/jobs/ViewJobs.h"

#include <algorithm>
#include <chrono>

#include "core/tasks/PausingSlices.h"

namespace qv {
namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr const char* kFindTask = "find";
constexpr const char* kCountTask = "match count";

// Its slices; a job whose scan waits for a busy source runs its next slice after the pause.
template <class Job>
void postViewSlices(TaskExecutor& executor, std::shared_ptr<Job> job, const char* name) {
  postPausingSlices(
      executor, name, [job] { return job->runSlice(); }, [job] { return job->retryAfterMs; });
}

}  // namespace

bool ViewJobBase::stopped() const {
  if (cancel->load(std::memory_order_acquire)) return true;
  // The content generation is compared when the result is taken: a find over a file that was replaced
  // meanwhile still ends, and the window says the file changed.
  return liveState && (liveState->isClosed() ||
                       liveState->formatRevision.load(std::memory_order_acquire) != formatRevision);
}

void ViewJobBase::notifyProgress(bool ended) {
  const std::int64_t now = nowMs();
  if (!ended && lastNotifyMs_ >= 0 && now - lastNotifyMs_ < kNotifyIntervalMs) return;
  lastNotifyMs_ = now;
  // A cancelled job was dropped by the workspace, which may be stopping: nobody waits for its news.
  if (notify && !cancel->load(std::memory_order_acquire)) notify(viewId);
}

bool ViewFindJob::runSlice() {
  const bool stop = stopped();
  const bool more = !stop && scan->step(kSliceBytes, 1, cancel.get());
  std::vector<FindMatch> found = stop ? std::vector<FindMatch>() : scan->takeMatches();
  const bool ended = !more || !found.empty();
  {
    std::lock_guard lock(mutex);
    progress = ended ? 1.0 : std::min(scan->progress(), 1.0);
    if (ended) {
      if (!found.empty()) match = found.front();
      cancelled = found.empty() && (stop || cancel->load(std::memory_order_acquire));
      wrapped = !found.empty() && scan->wrapped();
      failure = found.empty() && !cancelled ? scan->failure() : std::u16string();
      finished = true;
    }
    waitingForReader = !ended && scan->waitingForReader();
  }
  retryAfterMs = ended ? 0 : scan->retryAfterMs();
  if (ended) scan.reset();  // closes the duplicate source now, not when the last reference goes
  notifyProgress(ended);
  return !ended;
}

bool ViewCountJob::runSlice() {
  const bool stop = stopped();
  const bool more = !stop && scan->step(kSliceBytes, kSliceMatches, cancel.get());
  std::vector<FindMatch> found = stop ? std::vector<FindMatch>() : scan->takeMatches();
  {
    std::lock_guard lock(mutex);
    total += found.size();
    for (const FindMatch& m : found) {
      if (positions.size() >= kMaxPositions) {
        indexable = false;
        break;
      }
      positions.push_back(m.start);
    }
    progress = more ? std::min(scan->progress(), 1.0) : 1.0;
    if (!more) {
      // A cancelled or overtaken count is done, not incomplete.
      failure = stop ? std::u16string() : scan->failure();
      incomplete = !failure.empty();
      finished = true;
    }
    waitingForReader = more && scan->waitingForReader();
  }
  retryAfterMs = more ? scan->retryAfterMs() : 0;
  if (!more) scan.reset();
  notifyProgress(!more);
  return more;
}

void postViewJob(TaskExecutor& executor, std::shared_ptr<ViewFindJob> job) {
  postViewSlices(executor, std::move(job), kFindTask);
}

void postViewJob(TaskExecutor& executor, std::shared_ptr<ViewCountJob> job) {
  postViewSlices(executor, std::move(job), kCountTask);
}

}  // namespace qv

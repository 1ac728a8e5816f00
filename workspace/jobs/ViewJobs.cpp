#include "workspace/jobs/ViewJobs.h"

#include <algorithm>
#include <chrono>

#include "core/tasks/TaskExecutor.h"

namespace qv {
namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void ViewJobBase::notifyProgress(bool ended) {
  const std::int64_t now = nowMs();
  if (!ended && lastNotifyMs_ >= 0 && now - lastNotifyMs_ < kNotifyIntervalMs) return;
  lastNotifyMs_ = now;
  if (notify && !cancel->load(std::memory_order_acquire)) notify(viewId);
}

bool ViewFindJob::runSlice() {
  if (cancel->load(std::memory_order_acquire)) return false;
  const bool more = scan->step(kSliceBytes, 1);
  std::vector<FindMatch> found = scan->takeMatches();
  const bool ended = !more || !found.empty();
  {
    std::lock_guard lock(mutex);
    progress = ended ? 1.0 : std::min(scan->progress(), 1.0);
    if (!found.empty()) match = found.front();
    if (ended) {
      failure = found.empty() ? scan->failure() : std::u16string();
      finished = true;
    }
  }
  notifyProgress(ended);
  return !ended;
}

bool ViewCountJob::runSlice() {
  if (cancel->load(std::memory_order_acquire)) return false;
  const bool more = scan->step(kSliceBytes, kSliceMatches);
  std::vector<FindMatch> found = scan->takeMatches();
  {
    std::lock_guard lock(mutex);
    count += found.size();
    for (const FindMatch& m : found) {
      if (positions.size() >= kMaxPositions) {
        positionsIncomplete = true;
        break;
      }
      positions.push_back(m);
    }
    progress = more ? std::min(scan->progress(), 1.0) : 1.0;
    if (!more) {
      failure = scan->failure();
      finished = true;
    }
  }
  notifyProgress(!more);
  return more;
}

void postViewJob(TaskExecutor& executor, std::shared_ptr<ViewFindJob> job) {
  executor.post([job = std::move(job)] { return job->runSlice(); }, "find");
}

void postViewJob(TaskExecutor& executor, std::shared_ptr<ViewCountJob> job) {
  executor.post([job = std::move(job)] { return job->runSlice(); }, "match count");
}

}  // namespace qv

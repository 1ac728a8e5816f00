#pragma once
// A job run as slices on an executor that may have to wait between two of them (a source busy for a
// while): a pause holds no worker, the next slice is posted for later.

#include <cstdint>
#include <utility>

#include "core/tasks/TaskExecutor.h"

namespace qv {

// Runs `run` as a task of `executor`: again while it returns true, after `pauseMs()` milliseconds when
// that is above 0. The executor outlives its tasks, so the next slice may name it.
template <class Run, class Pause>
void postPausingSlices(TaskExecutor& executor, const char* name, Run run, Pause pauseMs,
                       std::int64_t afterMs = 0) {
  Task task = [&executor, name, run, pauseMs]() mutable {
    if (!run()) return false;
    const std::int64_t pause = pauseMs();
    if (pause <= 0) return true;
    postPausingSlices(executor, name, std::move(run), std::move(pauseMs), pause);
    return false;
  };
  if (afterMs > 0)
    executor.postAfter(std::move(task), afterMs, name);
  else
    executor.post(std::move(task), name);
}

}  // namespace qv

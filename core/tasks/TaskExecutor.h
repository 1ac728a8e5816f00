#pragma once
// A small pool of worker threads running named tasks. A task returns whether it wants to run again,
// so long jobs run in slices that interleave and can be abandoned between slices.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// true: queue me again behind everything posted meanwhile.
using Task = std::function<bool()>;

class TaskExecutor {
 public:
  struct ShutdownReport {
    bool stoppedInTime = true;  // every worker left its loop within the time-out
    bool ioCancelled = false;   // a blocking read of a running task was woken
    std::int64_t elapsedMs = 0;
    std::vector<std::string> stillRunning;  // names of the tasks running at the time-out
  };

  // Starts max(workerCount, 1) workers; background workers run at the lowest CPU and I/O priority.
  // A thread that cannot be started throws std::system_error and no executor is made.
  TaskExecutor(std::size_t workerCount, bool background);
  ~TaskExecutor();  // shutdown(2000), report discarded
  TaskExecutor(const TaskExecutor&) = delete;
  TaskExecutor& operator=(const TaskExecutor&) = delete;

  // `name` must be a string literal or otherwise outlive the executor. Tasks posted after shutdown
  // began are dropped without running.
  void post(Task task, const char* name = "task");
  void postAfter(Task task, std::int64_t delayMs, const char* name = "task");

  // Drops queued work, waits up to `timeoutMs` for running tasks, then cancels their blocking reads
  // (IoCancellation) and waits up to `timeoutMs` again; finally joins every worker. Never call it
  // from a task of the same executor. A second call returns at once.
  ShutdownReport shutdown(std::int64_t timeoutMs);

  struct State;

 private:
  static void workerLoop(const std::shared_ptr<State>& state, std::size_t slot, bool background);

  std::shared_ptr<State> state_;
};

std::unique_ptr<TaskExecutor> makeTaskExecutor(std::size_t workerCount, bool background);

// The steady-clock time in nanoseconds `ms` from now: now for 0 or less, the largest time when the
// sum would overflow.
std::int64_t deadlineAfterMs(std::int64_t ms);

inline constexpr std::int64_t kMaxDeadlineMs = 9'223'372'036'854;

}  // namespace qv

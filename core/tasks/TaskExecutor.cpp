/*
 * Runs posted tasks on a fixed set of threads that share one State under one mutex. post fills the
 * run queue and postAfter a list of delayed tasks; a worker moves due tasks to the queue, takes
 * the front one, runs it with the mutex released and puts it back at the end when it asks for
 * another slice. shutdown sets stopping, drops what is queued, wakes the workers and joins them.
 * Once set, stopping is never cleared.
 */
#include "core/tasks/TaskExecutor.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

#include "core/base/SaturatingAdd.h"
#include "core/log/AppLog.h"
#include "core/system/NamedThread.h"
#include "core/system/ThreadPriority.h"
#include "core/tasks/IoCancellation.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"

namespace qv {

namespace {

constexpr std::int64_t kDestructorShutdownMs = 2000;

using Clock = std::chrono::steady_clock;

void logTaskFailure(const char* taskName, const char* what) {
  appLogError(LogCategory::Application, u"A background task failed: " +
                                            utf8ToUtf16(taskName != nullptr ? taskName : "unnamed") + u": " +
                                            utf8ToUtf16(what));
}

Clock::time_point timePointOf(std::int64_t ns) {
  return Clock::time_point(std::chrono::nanoseconds(ns));
}

struct QueuedTask {
  Task run;
  const char* name;
};

struct DelayedTask {
  std::int64_t dueNs;
  QueuedTask task;
};

// The cancellation sits behind a pointer because it can be neither copied nor moved, while the
// vector of slots needs movable elements.
struct WorkerSlot {
  std::thread thread;
  const char* running = nullptr;
  std::unique_ptr<IoCancellation> io = std::make_unique<IoCancellation>();
};

}  // namespace

struct TaskExecutor::State {
  std::mutex mutex;
  std::condition_variable workAvailable;
  std::condition_variable workerFinished;
  std::deque<QueuedTask> runQueue;
  std::vector<DelayedTask> delayed;
  std::vector<WorkerSlot> slots;
  bool stopping = false;
  bool shutDown = false;
  std::size_t liveWorkers = 0;

  // Due tasks join the back of the run queue in the order they were added.
  void promoteDueTasks() {
    const std::int64_t now = steadyNowNs();
    // Compacts in place: with A due, B not yet and C due, B moves to the front and the tail is
    // erased.
    auto stays = delayed.begin();
    for (auto it = delayed.begin(); it != delayed.end(); ++it) {
      if (it->dueNs <= now) {
        runQueue.push_back(std::move(it->task));
      } else {
        if (stays != it) *stays = std::move(*it);
        ++stays;
      }
    }
    delayed.erase(stays, delayed.end());
  }

  std::int64_t earliestDueNs() const {
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    for (const DelayedTask& task : delayed) earliest = std::min(earliest, task.dueNs);
    return earliest;
  }
};

std::int64_t deadlineAfterMs(std::int64_t ms) {
  const std::int64_t now = steadyNowNs();
  if (ms <= 0) return now;
  // Clamped before the multiplication, which a huge delay would otherwise overflow; the addition
  // then saturates.
  const std::int64_t delayNs = std::min(ms, kMaxDeadlineMs) * kNanosPerMilli;
  return saturatingAdd(now, delayNs);
}

TaskExecutor::TaskExecutor(std::size_t workerCount, bool background) : state_(std::make_shared<State>()) {
  const std::size_t count = std::max<std::size_t>(workerCount, 1);
  // Held until every thread is started: a worker blocks on it near the top of workerLoop, so it
  // cannot lower liveWorkers before it has been counted.
  std::unique_lock lock(state_->mutex);
  state_->slots.resize(count);
  try {
    for (std::size_t slot = 0; slot < count; ++slot) {
      state_->slots[slot].thread = sys::startNamedThread(background ? "bg-worker" : "worker",
                                                         &TaskExecutor::workerLoop, state_, slot, background);
      ++state_->liveWorkers;
    }
  } catch (...) {
    // shutdown takes the same mutex, and the workers already started need it to leave. The
    // destructor does not run when a constructor throws, hence the explicit call.
    lock.unlock();
    shutdown(kDestructorShutdownMs);
    throw;
  }
}

TaskExecutor::~TaskExecutor() {
  shutdown(kDestructorShutdownMs);
}

void TaskExecutor::post(Task task, const char* name) {
  {
    std::lock_guard lock(state_->mutex);
    // A refused task is destroyed with the parameter, after the lock is gone, so captures that
    // post while dying do not deadlock.
    if (state_->stopping) return;
    state_->runQueue.push_back({std::move(task), name});
  }
  state_->workAvailable.notify_one();
}

void TaskExecutor::postAfter(Task task, std::int64_t delayMs, const char* name) {
  const std::int64_t due = deadlineAfterMs(delayMs);
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    state_->delayed.push_back({due, {std::move(task), name}});
  }
  // Every sleeping worker may have to shorten its sleep.
  state_->workAvailable.notify_all();
}

void TaskExecutor::workerLoop(const std::shared_ptr<State>& state, std::size_t slot, bool background) {
  if (background) sys::enterBackgroundPriority();
  std::unique_lock lock(state->mutex);
  setCurrentIoCancellation(state->slots[slot].io.get());
  for (;;) {
    // The queue is looked at again after each wake-up: another worker may have taken the task, or
    // the wake-up only announced a new due time.
    while (!state->stopping) {
      state->promoteDueTasks();
      if (!state->runQueue.empty()) break;
      if (state->delayed.empty()) {
        state->workAvailable.wait(lock);
      } else {
        state->workAvailable.wait_until(lock, timePointOf(state->earliestDueNs()));
      }
    }
    if (state->stopping) break;
    QueuedTask task = std::move(state->runQueue.front());
    state->runQueue.pop_front();
    state->slots[slot].running = task.name;
    lock.unlock();

    bool again = false;
    // A task that throws has finished and the worker goes on, but the failure is logged: a swallowed
    // exception is a fault nobody would hear of.
    try {
      again = task.run();
    } catch (const std::exception& failure) {
      again = false;
      logTaskFailure(task.name, failure.what());
    } catch (...) {
      again = false;
      logTaskFailure(task.name, "an exception of no standard type");
    }
    // Between tasks a background worker gives the core to a waiting window thread, instead of keeping
    // it for the rest of its time slice.
    if (background) std::this_thread::yield();

    lock.lock();
    state->slots[slot].running = nullptr;
    // A slice that ends after shutdown began is not queued again, as the run queue has already
    // been emptied.
    const bool requeue = again && !state->stopping;
    if (requeue) {
      state->runQueue.push_back(std::move(task));
      state->workAvailable.notify_one();
      state->workerFinished.notify_all();
    } else {
      state->workerFinished.notify_all();
      // Its captures may be heavy or post in their destructors: released outside the lock.
      lock.unlock();
      task.run = nullptr;
      lock.lock();
    }
  }
  --state->liveWorkers;
  state->workerFinished.notify_all();
  setCurrentIoCancellation(nullptr);
}

TaskExecutor::ShutdownReport TaskExecutor::shutdown(std::int64_t timeoutMs) {
  const std::int64_t start = steadyNowNs();
  ShutdownReport report;
  // Declared outside the locked block so that dropped tasks are destroyed after the mutex is
  // released; their captures may call post, which locks it.
  std::deque<QueuedTask> dropped;
  std::vector<DelayedTask> droppedDelayed;
  std::vector<std::thread> threads;
  {
    std::unique_lock lock(state_->mutex);
    if (state_->shutDown) return report;
    state_->stopping = true;
    dropped.swap(state_->runQueue);
    droppedDelayed.swap(state_->delayed);
    state_->workAvailable.notify_all();
    const auto allStopped = [this] { return state_->liveWorkers == 0; };
    if (!state_->workerFinished.wait_until(lock, timePointOf(deadlineAfterMs(timeoutMs)), allStopped)) {
      report.stoppedInTime = false;
      // Only workers inside a task are named and cancelled. A read waiting in waitReadable then
      // fails with ECANCELED, which lets its task end.
      for (WorkerSlot& slot : state_->slots) {
        if (slot.running == nullptr) continue;
        report.stillRunning.emplace_back(slot.running);
        if (slot.io->cancel()) report.ioCancelled = true;
      }
      state_->workerFinished.wait_until(lock, timePointOf(deadlineAfterMs(timeoutMs)), allStopped);
    }
    for (WorkerSlot& slot : state_->slots) {
      // The threads are joined without the mutex, which a finishing worker still needs. A slot
      // whose thread was never started is not joinable. The joins have no time-out, so a task that
      // does not return keeps shutdown waiting.
      if (slot.thread.joinable()) threads.push_back(std::move(slot.thread));
    }
    state_->shutDown = true;
  }
  for (std::thread& thread : threads) thread.join();
  report.elapsedMs = (steadyNowNs() - start) / kNanosPerMilli;
  return report;
}

std::unique_ptr<TaskExecutor> makeTaskExecutor(std::size_t workerCount, bool background) {
  return std::make_unique<TaskExecutor>(workerCount, background);
}

}  // namespace qv

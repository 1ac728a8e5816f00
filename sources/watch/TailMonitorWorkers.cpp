// The workers that look at the watches a look could block (network shares), off the probe thread.

#include "sources/watch/TailMonitorState.h"

#include <chrono>

#include "core/system/NamedThread.h"

namespace qv {

namespace {

constexpr std::size_t kMaxWorkers = 4;
// A worker blocked in a dead share cannot be interrupted on Linux: after this long stop() leaves it
// behind, holding only the shared state, and it ends whenever the system call returns.
constexpr int kWorkerStopWaits = 40;
constexpr std::int64_t kWorkerStopWaitMs = 50;

}  // namespace

void TailMonitor::Impl::queueJob(Job job) {
  std::unique_lock<std::mutex> lock(poolMutex);
  if (poolStopping) return;
  jobs.push_back(std::move(job));
  if (idleWorkers < jobs.size() && workers.size() < kMaxWorkers) {
    try {
      workers.push_back(
          sys::startNamedThread("tail-worker", [self = shared_from_this()] { self->workerLoop(); }));
      std::lock_guard<std::mutex> statsLock(mutex);
      ++stats.workerThreads;
    } catch (const std::system_error&) {
      // Without any worker the job would wait for ever: give its watch back to the next round.
      if (workers.empty()) {
        Job dropped = std::move(jobs.back());
        jobs.pop_back();
        lock.unlock();
        releaseJob(dropped);
        return;
      }
    }
  }
  poolWake.notify_one();
}

void TailMonitor::Impl::releaseJob(const Job& job) {
  if (job.watch) {
    std::lock_guard<std::mutex> lock(mutex);
    job.watch->onWorker = false;
    if (job.watch->errorState == 2) job.watch->errorState = 1;
  } else {
    std::lock_guard<std::mutex> lock(mutex);
    openedByWorkers.push_back({job.folder, -1});
  }
  wake();
}

void TailMonitor::Impl::workerLoop() {
  runningWorkers.fetch_add(1);
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(poolMutex);
      ++idleWorkers;
      poolWake.wait(lock, [this] { return poolStopping || !jobs.empty(); });
      --idleWorkers;
      if (poolStopping) break;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    runJob(job);
  }
  runningWorkers.fetch_sub(1);
}

void TailMonitor::Impl::runJob(const Job& job) {
  if (job.watch) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++stats.workerLooks;
    }
    if (job.availability) {
      checkWatchAvailability(job.watch, true);
    } else {
      probeWatch(job.watch, job.full, true);
    }
    return;
  }
  int wd = openDirectory(job.folder);
  {
    std::lock_guard<std::mutex> lock(mutex);
    openedByWorkers.push_back({job.folder, wd});
  }
  wake();
}

void TailMonitor::Impl::stopWorkers() {
  std::vector<std::thread> leaving;
  {
    std::lock_guard<std::mutex> lock(poolMutex);
    poolStopping = true;
    jobs.clear();
    leaving.swap(workers);
  }
  poolWake.notify_all();
  for (int i = 0; i < kWorkerStopWaits && runningWorkers.load() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerStopWaitMs));
  }
  for (std::thread& worker : leaving) {
    if (runningWorkers.load() == 0) {
      worker.join();
    } else {
      worker.detach();  // blocked in a dead share; it holds the state alive until it returns
    }
  }
}

}  // namespace qv

#include "sources/lines/LineCountHelpers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/system/NamedThread.h"
#include "core/system/UsableCores.h"

namespace qv {

namespace {

// Helpers beside the calling thread: the count of a line index gains nothing past four readers.
constexpr unsigned kMaxHelpers = 3;

struct Batch {
  const std::function<void(std::size_t)>* work = nullptr;
  std::size_t parts = 0;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t done = 0;  // under mutex

  bool exhausted() const { return next.load(std::memory_order_relaxed) >= parts; }

  // Claims parts and runs them until none is left.
  void runParts() {
    for (std::size_t part = next.fetch_add(1); part < parts; part = next.fetch_add(1)) {
      (*work)(part);
      std::lock_guard lock(mutex);
      if (++done == parts) finished.notify_all();
    }
  }
};

class Pool {
 public:
  Pool() {
    const unsigned helpers = std::min(sys::usableCores() - 1, kMaxHelpers);
    for (unsigned i = 0; i < helpers; ++i) {
      try {
        threads_.push_back(sys::startNamedThread("line-count", [this] { serve(); }));
      } catch (const std::system_error&) {
        break;  // fewer helpers: the callers run the rest
      }
    }
  }

  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  bool hasHelpers() const { return !threads_.empty(); }

  void offer(const std::shared_ptr<Batch>& batch) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(batch);
    }
    wake_.notify_all();
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      // A batch stays queued while it has parts to claim, so every free helper joins it.
      std::shared_ptr<Batch> batch = queue_.front();
      if (batch->exhausted()) {
        queue_.pop_front();
        continue;
      }
      lock.unlock();
      batch->runParts();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Batch>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

Pool& pool() {
  static Pool instance;
  return instance;
}

}  // namespace

void LineCountHelpers::run(std::size_t parts, const std::function<void(std::size_t)>& work) {
  if (parts == 0) return;
  Pool& helpers = pool();
  auto batch = std::make_shared<Batch>();
  batch->work = &work;
  batch->parts = parts;
  if (parts > 1 && helpers.hasHelpers()) helpers.offer(batch);
  batch->runParts();
  // Every part claimed has run once this returns, so no helper calls `work` after it is gone; an
  // exhausted batch left in the queue is only looked at, then dropped.
  std::unique_lock lock(batch->mutex);
  batch->finished.wait(lock, [&] { return batch->done == batch->parts; });
}

}  // namespace qv

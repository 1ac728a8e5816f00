#pragma once
// Counts the calls of a callback made on another thread, and lets a test wait for them without
// depending on how fast that thread runs.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qv::test {

class CallCounter {
 public:
  void add() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  int now() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  // True once `n` calls were made in all; false when `patience` ran out first.
  bool waitFor(int n, std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return count_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

}  // namespace qv::test

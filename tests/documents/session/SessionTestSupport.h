#pragma once
// A task executor, a change callback the test can wait on, and a wait for the line index of a session.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/tasks/TaskExecutor.h"
#include "documents/session/DocumentSession.h"

namespace qv::test {

// A log just past the size up to which the tail index starts at the data start: whole copies of `line`
// beyond that size, then the last line "tail line" (9 bytes) without its end, where the tail index
// starts instead.
inline std::string logPastTailFromStartLimit(const std::string& line) {
  std::string bytes;
  bytes.reserve(DocumentSession::kTailFromStartLimit + line.size() + 16);
  while (bytes.size() <= DocumentSession::kTailFromStartLimit) bytes += line;
  bytes += "tail line";
  return bytes;
}

class SessionHarness {
 public:
  SessionHarness() : executor_(makeTaskExecutor(2, false)) {}

  TaskExecutor* executor() { return executor_.get(); }

  DocumentSession::ChangeCallback callback() {
    return [signal = signal_](std::uint32_t) {
      std::lock_guard lock(signal->mutex);
      ++signal->count;
      signal->wake.notify_all();
    };
  }

  // Waits, taking the session's changes as the window would, until `done` holds; false after 300 s.
  bool waitFor(DocumentSession& session, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (true) {
      session.takeChanges();
      if (done()) return true;
      std::unique_lock lock(signal_->mutex);
      const std::uint64_t seen = signal_->count;
      if (!signal_->wake.wait_until(
              lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)),
              [&] { return signal_->count != seen; }) &&
          std::chrono::steady_clock::now() >= deadline) {
        return done();
      }
    }
  }

  // The whole data indexed, head and tail.
  bool waitForIndex(DocumentSession& session) {
    return waitFor(session, [&] {
      const LineIndexState state = session.lineIndexState();
      return state.tailScannedTo >= state.dataEnd && (!state.headWanted || state.headComplete) &&
             state.dataEnd == session.scanner().dataEnd();
    });
  }

  std::uint64_t notifications() const {
    std::lock_guard lock(signal_->mutex);
    return signal_->count;
  }

 private:
  struct Signal {
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::uint64_t count = 0;
  };
  std::shared_ptr<Signal> signal_ = std::make_shared<Signal>();
  std::unique_ptr<TaskExecutor> executor_;
};

}  // namespace qv::test

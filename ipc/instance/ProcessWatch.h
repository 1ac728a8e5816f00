#pragma once
// A watch on another process of a linked group: the callback runs once, on a thread of its own, when
// that process ends. Releasing the watch waits for a running callback, so none outlives the watch.

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "core/system/UniqueHandle.h"

namespace qv {

class ProcessWatch {
 public:
  // Nothing for process 0, this process, or a process that cannot be watched.
  static std::unique_ptr<ProcessWatch> watch(std::uint32_t processId, std::function<void()> onEnded);
  ~ProcessWatch();
  ProcessWatch(const ProcessWatch&) = delete;
  ProcessWatch& operator=(const ProcessWatch&) = delete;

  std::uint32_t processId() const { return processId_; }
  bool hasEnded() const;
  // Ends the process; false when the system refused.
  bool terminate() const;

 private:
  ProcessWatch(std::uint32_t processId, UniqueHandle process, UniqueHandle wake);

  std::uint32_t processId_;
  UniqueHandle process_;
  UniqueHandle wake_;
  std::thread waiter_;
};

}  // namespace qv

#pragma once
// Cancellation of blocking reads on a thread: an atomic flag and an event descriptor that every
// cancellable wait polls beside its own descriptor, so that cancelling wakes a read that would
// otherwise wait for ever (a pipe or socket nobody writes).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"

namespace qv {

class IoCancellation {
 public:
  IoCancellation();
  IoCancellation(const IoCancellation&) = delete;
  IoCancellation& operator=(const IoCancellation&) = delete;

  bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
  // Cancels for good; true when a cancellable wait was in progress and has been woken.
  bool cancel();

  // Whether a cancellable wait is in progress on the owning thread.
  bool waiting() const { return waiting_.load() > 0; }

  // The descriptor that becomes readable once cancelled; -1 when none could be made (then only the
  // flag works, checked before each wait).
  int eventFd() const { return eventFd_.get(); }

  // Marks a wait in progress for the lifetime of the guard.
  class WaitGuard {
   public:
    explicit WaitGuard(IoCancellation* owner) : owner_(owner) {
      if (owner_ != nullptr) owner_->waiting_.fetch_add(1);
    }
    ~WaitGuard() {
      if (owner_ != nullptr) owner_->waiting_.fetch_sub(1);
    }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;

   private:
    IoCancellation* owner_;
  };

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<int> waiting_{0};
  UniqueHandle eventFd_;
};

// The cancellation of the calling thread: a task executor's worker has one, other threads none.
IoCancellation* currentIoCancellation();
void setCurrentIoCancellation(IoCancellation* cancellation);

// Waits until `fd` has data (or end of file) or the thread's I/O is cancelled (Cancelled, ECANCELED).
Status waitReadable(int fd, const char* context);

// One read(2) of at most buffer.size() bytes after waitReadable; 0 at end of file.
Result<std::size_t> readCancellable(int fd, std::span<std::uint8_t> buffer, const char* context);

}  // namespace qv

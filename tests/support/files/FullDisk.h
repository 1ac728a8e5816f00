#pragma once
// A disk that is full from a given file size on, for this process only: the kernel's file-size limit
// (RLIMIT_FSIZE) makes every write past it fail, and a write that crosses it stop short, as on a full
// disk. The signal the kernel sends for it is ignored meanwhile, so the write fails with EFBIG instead.

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace qv::test {

class FullDisk {
 public:
  explicit FullDisk(std::uint64_t filesUpToBytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = static_cast<rlim_t>(filesUpToBytes);
    active_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FullDisk() { end(); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool active() const { return active_; }
  void end() {
    if (!active_) return;
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
    active_ = false;
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool active_ = false;
};

}  // namespace qv::test

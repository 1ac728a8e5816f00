#pragma once
// The single owner of one file descriptor; -1 means none is held. Every descriptor that core and
// sources open lives in one of these.

#include <unistd.h>

#include <utility>

namespace qv {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(int fd) : fd_(fd) {}
  UniqueHandle(UniqueHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }

  // Closes the held descriptor when it is a real one, then holds `fd`.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

}  // namespace qv

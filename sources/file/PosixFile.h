#pragma once
// Small POSIX helpers shared by the file sources, identities and path helpers of this folder.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv::posix {

// An owned file descriptor, closed on destruction. Move-only.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();
  void reset();

 private:
  int fd_ = -1;
};

// The path the open descriptor has now, from /proc/self/fd. A name longer than the second buffer
// fails with `tooLongContext`; a failed look-up with the errno and `context`.
Result<std::u16string> pathOfFd(int fd, const char* context, const char* tooLongContext);

// The path as the system calls take it.
std::string systemPath(std::u16string_view path);

}  // namespace qv::posix

#include "sources/file/PosixFile.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "core/text/Utf.h"

namespace qv::posix {

namespace {

constexpr std::size_t kFirstPathBuffer = 512;
// The kernel never answers more than a page for a descriptor's path.
constexpr std::size_t kSecondPathBuffer = PATH_MAX + 1;

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<std::u16string> pathOfFd(int fd, const char* context, const char* tooLongContext) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string buffer;
  for (std::size_t capacity : {kFirstPathBuffer, kSecondPathBuffer}) {
    buffer.resize(capacity);
    ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return lastError(context);
    // readlink truncates silently: a full buffer may hold part of the name only.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return utf8ToUtf16(buffer);
    }
  }
  return makeError(ErrorKind::IoError, tooLongContext);
}

std::string systemPath(std::u16string_view path) {
  return utf16ToUtf8(path);
}

}  // namespace qv::posix

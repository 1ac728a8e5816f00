#include "sources/file/FileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "core/time/TimeValue.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/PosixFile.h"
#include "sources/file/SlowIo.h"

namespace qv {

namespace {

// One read moves at most this much, so large buffers fill in a few calls and no count overflows.
constexpr std::uint64_t kMaxReadChunk = 64ull << 20;
constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// Opening a FIFO for reading would wait for a writer; open without waiting, then read normally.
Status clearNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return lastError("FileSource::open");
  return ok();
}

}  // namespace

Result<std::unique_ptr<FileSource>> FileSource::open(std::u16string_view path, bool sequentialScan) {
  posix::UniqueFd fd(::open(posix::systemPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return lastError("FileSource::open");
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return makeError(ErrorKind::InvalidArgument, "FileSource::open: path is a directory");
  }
  if (auto cleared = clearNonBlocking(fd.get()); !cleared) return cleared.error();
  if (sequentialScan) ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::unique_ptr<FileSource>(new FileSource(fd.release(), isUnderSlowIoFolder(path)));
}

FileSource::~FileSource() {
  if (handle_ >= 0) ::close(handle_);
}

void FileSource::delayIfSlow() const {
  if (slowIo_) applySlowIoDelay();
}

Result<std::uint64_t> FileSource::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  delayIfSlow();
  if (buffer.empty() || offset > kMaxOffset) return std::uint64_t{0};
  std::uint64_t total = 0;
  while (total < buffer.size() && offset + total <= kMaxOffset) {
    std::uint64_t ask = std::min<std::uint64_t>(buffer.size() - total, kMaxReadChunk);
    ssize_t got = ::pread(handle_, buffer.data() + total, ask, static_cast<off_t>(offset + total));
    if (got < 0) {
      if (errno == EINTR) continue;
      return lastError("FileSource::readAt");
    }
    total += static_cast<std::uint64_t>(got);
    if (static_cast<std::uint64_t>(got) < ask) break;  // the end of the file, as it is now
  }
  return total;
}

Result<std::unique_ptr<FileSource>> FileSource::duplicate() {
  int copy = ::fcntl(handle_, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return lastError("FileSource::duplicate");
  return std::unique_ptr<FileSource>(new FileSource(copy, slowIo_));
}

Result<std::uint64_t> FileSource::size() {
  delayIfSlow();
  struct stat info {};
  if (::fstat(handle_, &info) != 0) return lastError("FileSource::size");
  return static_cast<std::uint64_t>(info.st_size);
}

Result<FileIdentity> FileSource::identity() {
  delayIfSlow();
  return identityOfHandle(handle_);
}

Result<std::u16string> FileSource::currentPath() {
  delayIfSlow();
  // A deleted file has no name left; /proc would answer the old one with " (deleted)" appended.
  struct stat info {};
  if (::fstat(handle_, &info) != 0) return lastError("FileSource::currentPath");
  if (info.st_nlink == 0) return errorFromCode(ENOENT, "FileSource::currentPath");
  return posix::pathOfFd(handle_, "FileSource::currentPath", "FileSource::currentPath: name too long");
}

Result<std::int64_t> FileSource::creationTime() {
  delayIfSlow();
  struct statx info {};
  if (::statx(handle_, "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0)
    return lastError("FileSource::creationTime");
  if ((info.stx_mask & STATX_BTIME) == 0)
    return makeError(ErrorKind::Unsupported, "FileSource::creationTime");
  return ticksFromUnixTime(info.stx_btime.tv_sec, info.stx_btime.tv_nsec);
}

Result<std::int64_t> FileSource::lastWriteTime() {
  delayIfSlow();
  struct stat info {};
  if (::fstat(handle_, &info) != 0) return lastError("FileSource::lastWriteTime");
  return ticksFromUnixTime(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

Result<std::uint64_t> FileSource::advance(std::uint64_t /*maxBytes*/) {
  return size();
}

}  // namespace qv

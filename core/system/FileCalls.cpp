#include "core/system/FileCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>

#include "core/forensic/ForensicSession.h"
#include "core/system/SystemPath.h"
#include "core/text/utf/Utf.h"

namespace qv::sys {

namespace {

// read(2) and write(2) move at most about 2 GiB a call.
constexpr std::size_t kMaxTransferBytes = 1u << 30;
constexpr std::uint64_t kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// Owner-only bits: what is created in a data folder keeps nothing for the group or others.
constexpr mode_t kOwnerOnly = 0700;

constexpr std::size_t kFirstPathBuffer = 512;
// The kernel never answers more than a page for a descriptor's path.
constexpr std::size_t kSecondPathBuffer = PATH_MAX + 1;

// Runs `call` (a system call giving -1 and errno on failure) until it is not interrupted.
template <typename Call>
auto retryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

Status statusOf(int result, const char* context) {
  if (result != 0) return lastError(context);
  return ok();
}

}  // namespace

Result<UniqueHandle> openFile(std::u16string_view path, int flags, mode_t mode, const char* context) {
  auto native = systemPath(path, context);
  if (!native) return native.error();
  // What Varnek keeps in its data folder (log text, settings, tokens) and the log text it extracts to its
  // temporary folder are its user's alone.
  if ((flags & O_CREAT) != 0 && isInPrivateFolder(path)) mode &= kOwnerOnly;
  const int fd = retryInterrupted([&] { return ::open(native->c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) return lastError(context);
  return UniqueHandle(fd);
}

Result<std::size_t> readSome(int fd, void* buffer, std::size_t size, const char* context) {
  const ssize_t got = retryInterrupted([&] { return ::read(fd, buffer, std::min(size, kMaxTransferBytes)); });
  if (got < 0) return lastError(context);
  return static_cast<std::size_t>(got);
}

Result<std::size_t> readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset,
                           const char* context) {
  if (offset > kMaxOffset) return std::size_t{0};  // no file reaches there
  const ssize_t got = retryInterrupted(
      [&] { return ::pread(fd, buffer, std::min(size, kMaxTransferBytes), static_cast<off_t>(offset)); });
  if (got < 0) return lastError(context);
  return static_cast<std::size_t>(got);
}

Result<std::uint64_t> readFullyAt(int fd, void* buffer, std::uint64_t size, std::uint64_t offset,
                                  const char* context) {
  auto* bytes = static_cast<char*>(buffer);
  std::uint64_t done = 0;
  while (done < size) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kMaxTransferBytes));
    auto got = readAt(fd, bytes + done, want, offset + done, context);
    if (!got) return got.error();
    if (*got == 0) break;
    done += *got;
  }
  return done;
}

Status writeAll(int fd, std::string_view bytes, const char* context) {
  while (!bytes.empty()) {
    const std::size_t want = std::min(bytes.size(), kMaxTransferBytes);
    const ssize_t written = retryInterrupted([&] { return ::write(fd, bytes.data(), want); });
    if (written < 0) return lastError(context);
    if (written == 0) return errorFromCode(EIO, context);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ok();
}

Status syncFile(int fd, const char* context) {
  return statusOf(retryInterrupted([&] { return ::fsync(fd); }), context);
}

Result<UniqueHandle> duplicateHandle(int fd, const char* context) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return lastError(context);
  return UniqueHandle(copy);
}

Status setBlocking(int fd, const char* context) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return lastError(context);
  return statusOf(::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK), context);
}

Status setBlocking(int fd, int openFlags, const char* context) {
  return statusOf(::fcntl(fd, F_SETFL, openFlags & ~O_NONBLOCK), context);
}

void adviseSequential(int fd) {
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

Status renameFile(std::u16string_view from, std::u16string_view to, const char* context) {
  auto source = systemPath(from, context);
  if (!source) return source.error();
  auto target = systemPath(to, context);
  if (!target) return target.error();
  return statusOf(::rename(source->c_str(), target->c_str()), context);
}

Status renameNoReplace(std::u16string_view from, std::u16string_view to, const char* context) {
  auto source = systemPath(from, context);
  if (!source) return source.error();
  auto target = systemPath(to, context);
  if (!target) return target.error();
  if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target->c_str(), RENAME_NOREPLACE) == 0) return ok();
  // Hard links serve only file systems that lack the no-replace rename (NFS, some FUSE mounts): FAT
  // and exFAT, as on a portable data folder's stick, have the rename but no hard links.
  if (errno != EINVAL && errno != ENOSYS) return lastError(context);
  if (::link(source->c_str(), target->c_str()) != 0) return lastError(context);
  ::unlink(source->c_str());
  return ok();
}

Status removeFile(std::u16string_view path, const char* context) {
  auto native = systemPath(path, context);
  if (!native) return native.error();
  return statusOf(::unlink(native->c_str()), context);
}

Status makeFolder(std::u16string_view path, mode_t mode, const char* context) {
  auto native = systemPath(path, context);
  if (!native) return native.error();
  if (isInPrivateFolder(path)) mode &= kOwnerOnly;
  return statusOf(::mkdir(native->c_str(), mode), context);
}

Result<std::u16string> pathOfHandle(int fd, const char* context, const char* tooLongContext) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string buffer;
  for (std::size_t capacity : {kFirstPathBuffer, kSecondPathBuffer}) {
    buffer.resize(capacity);
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return lastError(context);
    // readlink truncates silently: a full buffer may hold part of the name only.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return utf8ToUtf16(buffer);
    }
  }
  return makeError(ErrorKind::IoError, tooLongContext);
}

}  // namespace qv::sys

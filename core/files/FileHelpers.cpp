#include "core/files/FileHelpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/PathText.h"

namespace qv {

namespace {

constexpr std::size_t kReadChunkBytes = 1u << 30;  // read(2) and write(2) move at most about 2 GiB a call
constexpr char16_t kWriteTestName[] = u".varnek-write-test";

std::atomic<std::uint64_t> gNewTextFileCounter{0};

Error forensicAccessDenied(const char* context) {
  return errorFromCode(EACCES, context);
}

std::u16string_view parentOf(std::u16string_view path) {
  std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return u".";
  return slash == 0 ? u"/" : path.substr(0, slash);
}

// Fails with EEXIST when the target exists, atomically. Hard links serve only file systems that lack
// the no-replace rename (NFS, some FUSE mounts): FAT and exFAT, as on a portable data folder's stick,
// have the rename but no hard links.
int moveWithoutReplacing(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (::link(from, to) != 0) return errno;
  ::unlink(from);
  return 0;
}

}  // namespace

bool isTransientFileError(int errnoValue) {
  return errnoValue == EBUSY || errnoValue == ETXTBSY || errnoValue == EAGAIN || errnoValue == EINTR;
}

int retryTransient(const std::function<int()>& attempt) {
  int sleepMs = kFirstRetrySleepMs;
  for (int round = 1;; ++round) {
    const int error = attempt();
    if (error == 0 || round == kFileAttempts || !isTransientFileError(error)) return error;
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    sleepMs *= 2;
  }
}

void syncParentFolder(std::u16string_view path) {
  const int fd = ::open(nativePath(parentOf(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename itself already happened
  ::close(fd);
}

Status writeAllAndSync(int fd, std::string_view bytes, const char* context) {
  while (!bytes.empty()) {
    const std::size_t want = std::min<std::size_t>(bytes.size(), kReadChunkBytes);
    const ssize_t written = ::write(fd, bytes.data(), want);
    if (written < 0) {
      if (errno == EINTR) continue;
      return lastError(context);
    }
    if (written == 0) return errorFromCode(EIO, context);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0) return lastError(context);
  return ok();
}

Result<UniqueHandle> createFileChecked(std::u16string_view path, int openFlags, mode_t mode) {
  if (classifyOutputPlace(OutputKind::File, path) != OutputPlace::Allowed) {
    return forensicAccessDenied("createFileChecked: Forensic Mode");
  }
  const int fd = ::open(nativePath(path).c_str(), openFlags | O_CLOEXEC, mode);
  if (fd < 0) return lastError("createFileChecked");
  return UniqueHandle(fd);
}

Result<std::string> readFileBytes(std::u16string_view path, std::uint64_t maxBytes) {
  UniqueHandle file(::open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return lastError("readFileBytes");
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || info.st_size < 0 ||
      static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    return makeError(ErrorKind::InvalidData, "readFileBytes: too large");
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  std::string bytes;
  try {
    bytes.resize(size);
  } catch (const std::exception&) {
    return errorFromCode(ENOMEM, "readFileBytes: read");
  }
  std::uint64_t done = 0;
  while (done < size) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kReadChunkBytes));
    const ssize_t got = ::pread(file.get(), bytes.data() + done, want, static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return lastError("readFileBytes: read");
    }
    if (got == 0) break;
    done += static_cast<std::uint64_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

Status deleteFileChecked(std::u16string_view path) {
  switch (classifyOutputPlace(OutputKind::Remove, path)) {
    case OutputPlace::KeptInMemory:
      return ok();
    case OutputPlace::Refused:
      return forensicAccessDenied("deleteFileChecked: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  if (::unlink(nativePath(path).c_str()) != 0 && errno != ENOENT) return lastError("deleteFileChecked");
  return ok();
}

Status ensureDirectory(std::u16string_view path) {
  if (path.empty()) return makeError(ErrorKind::InvalidArgument, "ensureDirectory");
  switch (classifyOutputPlace(OutputKind::Folder, path)) {
    case OutputPlace::KeptInMemory:
      return ok();
    case OutputPlace::Refused:
      return forensicAccessDenied("ensureDirectory: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  const std::u16string full = absolutePath(path);
  if (full.empty()) return lastError("ensureDirectory");
  struct stat info {};
  if (::stat(nativePath(full).c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode) ? ok() : errorFromCode(EEXIST, "ensureDirectory");
  }
  // Parents first; each level may appear meanwhile from another thread or process.
  for (std::size_t slash = full.find(u'/', 1);; slash = full.find(u'/', slash + 1)) {
    const std::u16string level = full.substr(0, slash);
    if (::mkdir(nativePath(level).c_str(), 0777) != 0 && errno != EEXIST) return lastError("ensureDirectory");
    if (slash == std::u16string::npos) break;
  }
  if (::stat(nativePath(full).c_str(), &info) != 0) return lastError("ensureDirectory");
  return S_ISDIR(info.st_mode) ? ok() : errorFromCode(EEXIST, "ensureDirectory");
}

bool isFolderWritable(std::u16string_view folder) {
  if (classifyOutputPlace(OutputKind::Folder, folder) != OutputPlace::Allowed) return false;
  ::mkdir(nativePath(folder).c_str(), 0777);  // its answer does not matter: the test file decides
  const std::u16string testFile = joinPath(folder, kWriteTestName);
  // O_NOFOLLOW: a link planted at the test name must not let the test truncate another file.
  auto file = createFileChecked(testFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  if (!file) return false;
  ::unlink(nativePath(testFile).c_str());
  return true;
}

Status replaceFileRetrying(std::u16string_view source, std::u16string_view target, unsigned flags) {
  switch (classifyOutputPlace(OutputKind::Rename, target)) {
    case OutputPlace::KeptInMemory:
      return ok();
    case OutputPlace::Refused:
      return forensicAccessDenied("replaceFileRetrying: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  const std::string from = nativePath(source);
  const std::string to = nativePath(target);
  const bool replace = (flags & kMoveReplaceExisting) != 0;
  const int error = retryTransient([&] {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    return moveWithoutReplacing(from.c_str(), to.c_str());
  });
  if (error != 0) return errorFromCode(error, "replaceFileRetrying");
  if ((flags & kMoveWriteThrough) != 0) syncParentFolder(target);
  return ok();
}

Status writeNewTextFile(std::u16string_view target, std::u16string_view text, bool& alreadyExists) {
  alreadyExists = false;
  const std::u16string temporary =
      format(u"{}.{}-{}.tmp", target, static_cast<long>(::getpid()), gNewTextFileCounter.fetch_add(1));
  auto file = createFileChecked(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (!file) return file.error();
  std::string content;
  content.reserve(text.size() + 2);
  for (char16_t unit : text) content += static_cast<char>(unit);
  content += "\r\n";
  if (Status written = writeAllAndSync(file->get(), content, "writeNewTextFile: write"); !written) {
    file->reset();
    ::unlink(nativePath(temporary).c_str());
    return written.error();
  }
  file->reset();
  Status moved = replaceFileRetrying(temporary, target, kMoveWriteThrough);
  if (!moved) {
    ::unlink(nativePath(temporary).c_str());
    alreadyExists = moved.error().code == EEXIST;
  }
  return moved;
}

}  // namespace qv

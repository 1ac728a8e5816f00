#include "core/files/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/PathText.h"

namespace qv {

namespace {

std::atomic<std::uint64_t> gAtomicWriteCounter{1};

// A temporary name already taken (left by a killed writer whose process id came back, or planted)
// is passed over for the next counter value rather than written through.
constexpr int kMaxTakenTempNames = 16;

void removeTemporary(std::u16string_view temporary) {
  ::unlink(nativePath(temporary).c_str());
}

}  // namespace

std::u16string atomicTempName(std::u16string_view target, std::uint64_t counter) {
  return format(u"{}.{}-{}.tmp", target, static_cast<long>(::getpid()), counter);
}

Result<UniqueHandle> createTempFileRetrying(std::u16string_view path, mode_t mode) {
  const std::string native = nativePath(path);
  int fd = -1;
  const int error = retryTransient([&] {
    fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    return fd < 0 ? errno : 0;
  });
  if (error != 0) return errorFromCode(error, "createTempFileRetrying");
  return UniqueHandle(fd);
}

Status writeFileAtomic(std::u16string_view target, std::string_view bytes, mode_t mode) {
  switch (classifyOutputPlace(OutputKind::File, target)) {
    case OutputPlace::KeptInMemory:
      return ok();
    case OutputPlace::Refused:
      return makeError(ErrorKind::ForensicRefused, "writeFileAtomic: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  std::u16string temporary;
  Result<UniqueHandle> file = Error{};
  for (int attempt = 0; attempt < kMaxTakenTempNames; ++attempt) {
    temporary = atomicTempName(target, gAtomicWriteCounter.fetch_add(1));
    file = createTempFileRetrying(temporary, mode);
    if (file || file.error().code != EEXIST) break;
  }
  if (!file) return errorFromCode(static_cast<int>(file.error().code), "writeFileAtomic: create");
  if (Status written = writeAllAndSync(file->get(), bytes, "writeFileAtomic: write"); !written) {
    file->reset();
    removeTemporary(temporary);
    return written.error();
  }
  file->reset();
  return commitFileAtomic(temporary, target);
}

Status commitFileAtomic(std::u16string_view temporary, std::u16string_view target) {
  switch (classifyOutputPlace(OutputKind::Rename, target)) {
    case OutputPlace::KeptInMemory:
      removeTemporary(temporary);
      return ok();
    case OutputPlace::Refused:
      removeTemporary(temporary);
      return makeError(ErrorKind::ForensicRefused, "commitFileAtomic: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  const std::string from = nativePath(temporary);
  const std::string to = nativePath(target);
  const int error = retryTransient([&] { return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno; });
  if (error != 0) {
    removeTemporary(temporary);
    return errorFromCode(error, "commitFileAtomic: replace");
  }
  syncParentFolder(target);
  return ok();
}

}  // namespace qv

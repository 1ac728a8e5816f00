#include "sources/file/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "core/time/TimeValue.h"
#include "sources/file/PosixFile.h"

namespace qv {

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr const char* kIdentityContext = "identityOfHandle";

void putLittleEndian(std::uint64_t value, std::uint8_t* out) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

FileIdentity makeIdentity(std::uint64_t device, std::uint64_t inode, std::uint64_t birthNanoseconds) {
  FileIdentity identity;
  identity.volumeSerial = device;
  putLittleEndian(inode, identity.fileId.data());
  putLittleEndian(birthNanoseconds, identity.fileId.data() + 8);
  return identity;
}

struct FdFacts {
  FileIdentity identity;
  bool isDirectory = false;
  std::uint64_t size = 0;
  std::int64_t lastWriteTicks = 0;
};

Result<FdFacts> factsOfFd(int fd) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &info) == 0) {
    std::uint64_t birth = 0;
    if ((info.stx_mask & STATX_BTIME) != 0) {
      birth =
          static_cast<std::uint64_t>(info.stx_btime.tv_sec) * kNanosecondsPerSecond + info.stx_btime.tv_nsec;
    }
    FdFacts facts;
    facts.identity = makeIdentity(makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, birth);
    facts.isDirectory = S_ISDIR(info.stx_mode);
    facts.size = info.stx_size;
    facts.lastWriteTicks = ticksFromUnixTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    return facts;
  }
  // Kernels or file systems without statx: device and inode alone.
  struct stat plain {};
  if (::fstat(fd, &plain) != 0) return lastError(kIdentityContext);
  FdFacts facts;
  facts.identity = makeIdentity(plain.st_dev, plain.st_ino, 0);
  facts.isDirectory = S_ISDIR(plain.st_mode);
  facts.size = static_cast<std::uint64_t>(plain.st_size);
  facts.lastWriteTicks = ticksFromUnixTime(plain.st_mtim.tv_sec, plain.st_mtim.tv_nsec);
  return facts;
}

}  // namespace

Result<FileIdentity> identityOfHandle(int fd) {
  auto facts = factsOfFd(fd);
  if (!facts) return facts.error();
  return facts->identity;
}

PathObservation fileIdentityOf(std::u16string_view path) {
  PathObservation observation;
  // O_PATH reads attributes only: it needs no read permission and never blocks on a FIFO.
  posix::UniqueFd fd(::open(posix::systemPath(path).c_str(), O_PATH | O_CLOEXEC));
  if (!fd.valid()) {
    observation.error = static_cast<std::uint32_t>(errno);
    return observation;
  }
  auto facts = factsOfFd(fd.get());
  if (!facts) {
    observation.error = facts.error().code;
    return observation;
  }
  observation.exists = true;
  observation.identity = facts->identity;
  observation.size = facts->isDirectory ? static_cast<std::uint64_t>(facts->lastWriteTicks) : facts->size;
  return observation;
}

}  // namespace qv

/*
 * Describes a file with one statx call and turns to the older stat family when the kernel has no
 * statx. The public functions differ in how they name the file and in whether links are followed;
 * each hands describe() the statx arguments and a lambda that makes the matching plain call.
 * Either result goes through an overload of factsOf into the same FileFacts, so callers need not
 * know which call answered. Times stay in Unix seconds and nanoseconds until ticks are asked for.
 */
#include "core/system/FileFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "core/system/SystemPath.h"
#include "core/time/TimeValue.h"

namespace qv::sys {

namespace {

constexpr unsigned kWantedFacts = STATX_BASIC_STATS | STATX_BTIME;

FileFacts factsOf(const struct statx& info) {
  FileFacts facts;
  facts.mode = info.stx_mode;
  facts.owner = info.stx_uid;
  facts.links = info.stx_nlink;
  facts.size = info.stx_size;
  facts.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  facts.inode = info.stx_ino;
  facts.lastWriteSeconds = info.stx_mtime.tv_sec;
  facts.lastWriteNanoseconds = info.stx_mtime.tv_nsec;
  // stx_mask tells which fields were really filled in. Without the birth bit stx_btime means
  // nothing, so the birth fields stay 0 and creationTicks() gives no value.
  facts.hasBirthTime = (info.stx_mask & STATX_BTIME) != 0;
  if (facts.hasBirthTime) {
    facts.birthSeconds = info.stx_btime.tv_sec;
    facts.birthNanoseconds = info.stx_btime.tv_nsec;
  }
  return facts;
}

// struct stat carries no birth time, so hasBirthTime keeps its default of false on this route.
FileFacts factsOf(const struct stat& info) {
  FileFacts facts;
  facts.mode = info.st_mode;
  facts.owner = info.st_uid;
  facts.links = info.st_nlink;
  facts.size = static_cast<std::uint64_t>(info.st_size);
  facts.device = info.st_dev;
  facts.inode = info.st_ino;
  facts.lastWriteSeconds = info.st_mtim.tv_sec;
  facts.lastWriteNanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
  return facts;
}

// statx where the kernel and file system have it; else the plain stat call `fallback` makes.
template <typename Fallback>
Result<FileFacts> describe(int folderFd, const char* name, int flags, Fallback fallback,
                           const char* context) {
  struct statx info {};
  if (::statx(folderFd, name, flags, kWantedFacts, &info) == 0) return factsOf(info);
  // Only a missing system call leads to the fallback; an errno such as ENOENT or EACCES is already
  // the answer.
  if (errno != ENOSYS) return lastError(context);
  struct stat plain {};
  if (fallback(plain) != 0) return lastError(context);
  return factsOf(plain);
}

}  // namespace

bool FileFacts::isDirectory() const {
  return S_ISDIR(mode);
}

bool FileFacts::isRegular() const {
  return S_ISREG(mode);
}

bool FileFacts::isLink() const {
  return S_ISLNK(mode);
}

std::int64_t FileFacts::lastWriteTicks() const {
  return ticksFromUnixTime(lastWriteSeconds, lastWriteNanoseconds);
}

std::optional<std::int64_t> FileFacts::creationTicks() const {
  if (!hasBirthTime) return std::nullopt;
  return ticksFromUnixTime(birthSeconds, birthNanoseconds);
}

Result<FileFacts> factsOfHandle(int fd, const char* context) {
  // With AT_EMPTY_PATH the empty name stands for the descriptor itself, so this works even after
  // the file was renamed or unlinked.
  return describe(
      fd, "", AT_EMPTY_PATH, [fd](struct stat& plain) { return ::fstat(fd, &plain); }, context);
}

Result<FileFacts> factsOfPath(std::u16string_view path, bool followLinks, const char* context) {
  auto native = systemPath(path, context);
  if (!native) return native.error();
  const char* name = native->c_str();
  // The flag and the lambda must agree on links, or the answer would depend on the kernel.
  return describe(
      AT_FDCWD, name, followLinks ? 0 : AT_SYMLINK_NOFOLLOW,
      [&](struct stat& plain) { return followLinks ? ::stat(name, &plain) : ::lstat(name, &plain); },
      context);
}

Result<FileFacts> factsInFolder(int folderFd, const char* name, const char* context) {
  return describe(
      folderFd, name, AT_SYMLINK_NOFOLLOW,
      [&](struct stat& plain) { return ::fstatat(folderFd, name, &plain, AT_SYMLINK_NOFOLLOW); }, context);
}

Result<FileFacts> targetFactsInFolder(int folderFd, const char* name, const char* context) {
  return describe(
      folderFd, name, 0, [&](struct stat& plain) { return ::fstatat(folderFd, name, &plain, 0); }, context);
}

}  // namespace qv::sys

#pragma once
// What the system tells about a file: type, size, owner, identity numbers and times, read with
// statx (birth time included where the file system keeps one) and fstat/lstat where statx is missing.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/base/Result.h"

namespace qv::sys {

struct FileFacts {
  std::uint32_t mode = 0;  // st_mode: type and permission bits
  std::uint32_t owner = 0;
  std::uint64_t links = 0;
  std::uint64_t size = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t lastWriteSeconds = 0;  // Unix time
  std::uint32_t lastWriteNanoseconds = 0;
  bool hasBirthTime = false;
  std::int64_t birthSeconds = 0;
  std::uint32_t birthNanoseconds = 0;

  bool isDirectory() const;
  bool isRegular() const;
  bool isLink() const;
  // 100-ns ticks since 1601-01-01 UTC.
  std::int64_t lastWriteTicks() const;
  std::optional<std::int64_t> creationTicks() const;
};

Result<FileFacts> factsOfHandle(int fd, const char* context);
// `followLinks` false describes a symbolic link itself.
Result<FileFacts> factsOfPath(std::u16string_view path, bool followLinks, const char* context);
// The entry `name` of the open folder `folderFd`, never following a link.
Result<FileFacts> factsInFolder(int folderFd, const char* name, const char* context);
// The facts of what the entry `name` of the folder leads to: a link is followed, from the folder itself.
Result<FileFacts> targetFactsInFolder(int folderFd, const char* name, const char* context);

}  // namespace qv::sys

#pragma once
// Listings of one folder's entries, as stores that keep one file per item need them. Entries are
// described as they are: a symbolic link is listed as a link and never followed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"

namespace qv {

struct FileEntry {
  std::u16string name;
  std::uint64_t size = 0;
  std::int64_t lastWriteTime = 0;  // 100-ns ticks since 1601-01-01 UTC
  std::int64_t creationTime = 0;   // 0 where the file system keeps no birth time
  std::uint32_t attributes = 0;    // st_mode of the entry itself (S_ISDIR, S_ISREG, S_ISLNK ...)
};

// Calls `visitor` for each entry of `folder` that is not a directory and whose name matches `pattern`
// ("*" any run of characters, "?" one; compared exactly), until it returns false or `cancel` is set.
// The number of entries visited; a folder that cannot be read fails with the context "listMatching".
Result<std::uint64_t> listMatching(std::u16string_view folder, std::u16string_view pattern,
                                   const std::function<bool(const FileEntry&)>& visitor,
                                   const std::atomic<bool>* cancel = nullptr);

// Files and folders of `folder` in the order the system gives them, without "." and "..". Hidden
// entries (names starting with a dot) only when asked for.
Result<std::vector<FileEntry>> listDirectory(std::u16string_view folder, bool includeHidden);
// The same with each entry's name and type (`attributes`) alone, without asking for each entry's facts:
// size and times are 0.
Result<std::vector<FileEntry>> listDirectoryTypes(std::u16string_view folder, bool includeHidden);

// Whether `name` matches `pattern` of "*" and "?" wildcards, unit by unit.
bool matchesWildcard(std::u16string_view name, std::u16string_view pattern);

}  // namespace qv

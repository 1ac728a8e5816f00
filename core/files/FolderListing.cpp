#include "core/files/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "core/text/PathText.h"
#include "core/text/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Describes the entry itself; false when it vanished meanwhile.
bool describeEntry(int dirFd, const char* name, FileEntry& entry) {
  struct statx info {};
  if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return false;
  entry.name = utf8ToUtf16(name);
  entry.size = info.stx_size;
  entry.lastWriteTime = ticksFromUnixTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  entry.creationTime = (info.stx_mask & STATX_BTIME) != 0
                           ? ticksFromUnixTime(info.stx_btime.tv_sec, info.stx_btime.tv_nsec)
                           : 0;
  entry.attributes = info.stx_mode;
  return true;
}

// Walks the folder's entries; `visit` returns false to stop. Fails with `context` when the folder
// cannot be opened or read.
Status walkFolder(std::u16string_view folder, const char* context,
                  const std::function<bool(const FileEntry&)>& visit, const std::atomic<bool>* cancel) {
  DirHandle dir(::opendir(nativePath(folder).c_str()));
  if (!dir) return lastError(context);
  const int dirFd = ::dirfd(dir.get());
  for (;;) {
    if (cancel != nullptr && cancel->load()) return ok();
    errno = 0;
    const dirent* item = ::readdir(dir.get());
    if (item == nullptr) break;
    if (isDotOrDotDot(item->d_name)) continue;
    FileEntry entry;
    if (!describeEntry(dirFd, item->d_name, entry)) continue;
    if (!visit(entry)) return ok();
  }
  if (errno != 0) return errorFromCode(errno, context);
  return ok();
}

}  // namespace

bool matchesWildcard(std::u16string_view name, std::u16string_view pattern) {
  // Greedy match with one backtrack point: linear in practice, no recursion.
  std::size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++n, ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

Result<std::uint64_t> listMatching(std::u16string_view folder, std::u16string_view pattern,
                                   const std::function<bool(const FileEntry&)>& visitor,
                                   const std::atomic<bool>* cancel) {
  std::uint64_t visited = 0;
  Status walked = walkFolder(
      folder, "listMatching",
      [&](const FileEntry& entry) {
        if (S_ISDIR(entry.attributes) || !matchesWildcard(entry.name, pattern)) return true;
        ++visited;
        return visitor(entry);
      },
      cancel);
  if (!walked) return walked.error();
  return visited;
}

Result<std::vector<FileEntry>> listDirectory(std::u16string_view folder, bool includeHidden) {
  std::vector<FileEntry> entries;
  Status walked = walkFolder(
      folder, "listDirectory",
      [&](const FileEntry& entry) {
        if (includeHidden || entry.name.front() != u'.') entries.push_back(entry);
        return true;
      },
      nullptr);
  if (!walked) return walked.error();
  return entries;
}

}  // namespace qv

/*
 * Walks one folder stream in a single loop, eachEntry, on which both public walks are built. One
 * gives the visitor full facts, at the price of a system call for each entry; the other gives the
 * type from the folder's record and makes that call only where the record has none. Entries are
 * described through the stream's own descriptor, not a rebuilt path, so the walk stays with its
 * folder if that is renamed meanwhile.
 */
#include "core/system/FolderEntries.h"

#include <dirent.h>

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "core/system/SystemPath.h"

namespace qv::sys {

namespace {

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The entry's type as st_mode gives it, from the folder's own record; none where the file system keeps
// no type there.
std::optional<unsigned> modeOfType(unsigned char type) {
  switch (type) {
    case DT_REG:
      return S_IFREG;
    case DT_DIR:
      return S_IFDIR;
    case DT_LNK:
      return S_IFLNK;
    case DT_FIFO:
      return S_IFIFO;
    case DT_SOCK:
      return S_IFSOCK;
    case DT_CHR:
      return S_IFCHR;
    case DT_BLK:
      return S_IFBLK;
    default:
      return std::nullopt;
  }
}

// Calls `visitItem(dirFd, item)` for each entry but "." and ".."; it gives false to stop.
Status eachEntry(std::u16string_view folder, const char* context, const std::atomic<bool>* cancel,
                 const std::function<bool(int dirFd, const dirent& item)>& visitItem) {
  auto native = systemPath(folder, context);
  if (!native) return native.error();
  DirHandle dir(::opendir(native->c_str()));
  if (!dir) return lastError(context);
  const int dirFd = ::dirfd(dir.get());
  for (;;) {
    // A cancelled walk ends with ok(), like a complete one: a caller that must tell them apart
    // checks its own flag.
    if (cancel != nullptr && cancel->load()) return ok();
    // readdir gives null both at the end and on failure, and only errno tells which; the visitor's
    // calls may have left an old value there.
    errno = 0;
    const dirent* item = ::readdir(dir.get());
    if (item == nullptr) break;
    if (isDotOrDotDot(item->d_name)) continue;
    if (!visitItem(dirFd, *item)) return ok();
  }
  if (errno != 0) return lastError(context);
  return ok();
}

}  // namespace

Status forEachFolderEntry(std::u16string_view folder, const char* context,
                          const std::function<bool(std::string_view name, const FileFacts& facts)>& visit,
                          const std::atomic<bool>* cancel) {
  return eachEntry(folder, context, cancel, [&](int dirFd, const dirent& item) {
    auto facts = factsInFolder(dirFd, item.d_name, context);
    // True goes on to the next entry, so one without readable facts is passed over, whatever the
    // error.
    return !facts || visit(item.d_name, *facts);
  });
}

Status forEachFolderEntryType(std::u16string_view folder, const char* context,
                              const std::function<bool(std::string_view name, unsigned mode)>& visit,
                              const std::atomic<bool>* cancel) {
  return eachEntry(folder, context, cancel, [&](int dirFd, const dirent& item) {
    if (const std::optional<unsigned> mode = modeOfType(item.d_type)) return visit(item.d_name, *mode);
    auto facts = factsInFolder(dirFd, item.d_name, context);
    return !facts || visit(item.d_name, facts->mode & S_IFMT);
  });
}

}  // namespace qv::sys

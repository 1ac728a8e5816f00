#include "core/system/FolderEntries.h"

#include <dirent.h>

#include <cerrno>
#include <memory>

#include "core/system/SystemPath.h"

namespace qv::sys {

namespace {

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

Status forEachFolderEntry(std::u16string_view folder, const char* context,
                          const std::function<bool(std::string_view name, const FileFacts& facts)>& visit,
                          const std::atomic<bool>* cancel) {
  auto native = systemPath(folder, context);
  if (!native) return native.error();
  DirHandle dir(::opendir(native->c_str()));
  if (!dir) return lastError(context);
  const int dirFd = ::dirfd(dir.get());
  for (;;) {
    if (cancel != nullptr && cancel->load()) return ok();
    errno = 0;
    const dirent* item = ::readdir(dir.get());
    if (item == nullptr) break;
    if (isDotOrDotDot(item->d_name)) continue;
    auto facts = factsInFolder(dirFd, item->d_name, context);
    if (!facts) continue;
    if (!visit(item->d_name, *facts)) return ok();
  }
  if (errno != 0) return lastError(context);
  return ok();
}

}  // namespace qv::sys

/*
 * Keeps one folder descriptor open and answers later questions through it. names() reads the names
 * and recorded types in one pass; facts() and targetFacts() then describe a single entry relative
 * to the held descriptor, so they still mean the same folder after it is renamed. An entry can
 * vanish between the two steps, and its description then fails.
 */
#include "core/system/OpenFolder.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <memory>

#include "core/system/FolderEntries.h"
#include "core/system/SystemPath.h"

namespace qv::sys {

namespace {

NamedType namedTypeOf(unsigned char type) {
  switch (type) {
    case DT_DIR:
      return NamedType::Directory;
    case DT_LNK:
      return NamedType::Link;
    case DT_UNKNOWN:
      return NamedType::Unknown;
    default:
      return NamedType::Other;
  }
}

}  // namespace

Result<OpenFolder> OpenFolder::open(std::u16string_view folder, const char* context) {
  auto native = systemPath(folder, context);
  if (!native) return native.error();
  UniqueHandle handle(::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!handle) return lastError(context);
  return OpenFolder(std::move(handle));
}

Result<std::vector<FolderName>> OpenFolder::names(const char* context) const {
  // The folder stream takes its own descriptor, so that the held one stays for the descriptions.
  UniqueHandle copy(::fcntl(handle_.get(), F_DUPFD_CLOEXEC, 0));
  if (!copy) return lastError(context);
  DirHandle dir(::fdopendir(copy.get()));
  if (!dir) return lastError(context);
  // The stream owns the descriptor from here, and closing it in both places would be a double
  // close. The rewind is needed because duplicates share one read position: a second names() would
  // otherwise start where the first ended.
  copy.release();
  ::rewinddir(dir.get());
  std::vector<FolderName> names;
  for (;;) {
    errno = 0;
    const dirent* item = ::readdir(dir.get());
    if (item == nullptr) break;
    const char* name = item->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    names.push_back({std::string(name), namedTypeOf(item->d_type)});
  }
  if (errno != 0) return lastError(context);
  return names;
}

Result<FileFacts> OpenFolder::facts(const std::string& name, const char* context) const {
  return factsInFolder(handle_.get(), name.c_str(), context);
}

Result<FileFacts> OpenFolder::targetFacts(const std::string& name, const char* context) const {
  return targetFactsInFolder(handle_.get(), name.c_str(), context);
}

}  // namespace qv::sys

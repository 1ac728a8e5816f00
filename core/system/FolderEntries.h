#pragma once
// Walking the entries of one folder, each described as it is: a symbolic link is never followed.

#include <dirent.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "core/base/Result.h"
#include "core/system/FileFacts.h"

namespace qv::sys {

// An open folder stream, closed with its owner.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Calls `visit` with the name (the system's bytes) and the facts of each entry of `folder`, without
// "." and "..", in the order the system gives them, until it returns false or `cancel` is set. An
// entry that vanishes meanwhile is passed over. A folder that cannot be opened or read fails with
// `context`.
Status forEachFolderEntry(std::u16string_view folder, const char* context,
                          const std::function<bool(std::string_view name, const FileFacts& facts)>& visit,
                          const std::atomic<bool>* cancel = nullptr);
// The same with each entry's type alone (the S_IFMT bits of its st_mode), as the folder records it beside
// the name: no call for each entry, unless the file system records no type.
Status forEachFolderEntryType(std::u16string_view folder, const char* context,
                              const std::function<bool(std::string_view name, unsigned mode)>& visit,
                              const std::atomic<bool>* cancel = nullptr);

}  // namespace qv::sys

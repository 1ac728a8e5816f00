#pragma once
// The source side of following a rotation: open the file that now has the document's path, and tell
// whether the file that was left was renamed away (then it becomes a previous generation).

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/base/Result.h"
#include "sources/file/FileSource.h"
#include "sources/status/SourceStatus.h"

namespace qv {

struct Replacement {
  std::unique_ptr<FileSource> source;  // the new file, to replace the old source
  FileIdentity identity;
  std::uint64_t size = 0;
  std::optional<ReplacedFile> previous;  // set when the old file lives on under another name
};

// Opens `path` anew and asks for its identity and size; a failure of any of these is returned and
// nothing is to change. The old file counts as renamed away when it still has a name and that name is
// not `path` (a file deleted and re-created under the same name has none).
Result<Replacement> openReplacement(FileSource& oldSource, const FileIdentity& oldIdentity,
                                    std::u16string_view path);

}  // namespace qv

#pragma once
// Atomic replacement of kept files: the content goes to a temporary file beside the target, is
// flushed, and replaces the target in one rename, so the target holds its old or its new content
// whatever happens meanwhile.

#include <sys/types.h>

#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/system/UniqueHandle.h"

namespace qv {

// `mode` applies to the new file (0600 for a secret); the process umask still narrows it.
Status writeFileAtomic(std::u16string_view target, std::string_view bytes, mode_t mode = 0666);

// Moves a written and closed temporary over `target`. The temporary is gone afterwards in every case
// (unless it cannot even be deleted).
Status commitFileAtomic(std::u16string_view temporary, std::u16string_view target);

// Creates `path` for writing. The name must be new and is never followed as a link: a file or link
// planted there fails the call with EEXIST instead of being written through.
Result<UniqueHandle> createTempFileRetrying(std::u16string_view path, mode_t mode = 0666);

// "{target}.{pid}-{counter}.tmp".
std::u16string atomicTempName(std::u16string_view target, std::uint64_t counter);

// A new temporary beside `target`, open for writing, under a name of this process's own
// (atomicTempName). Names already taken are passed over, never written through.
struct AtomicTemp {
  std::u16string path;
  UniqueHandle file;
};
Result<AtomicTemp> createAtomicTemp(std::u16string_view target, mode_t mode = 0666);

}  // namespace qv

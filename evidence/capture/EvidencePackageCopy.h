#pragma once
// A saved package copied into a folder the caller named, beside the Evidence Store's own copy, with
// its SHA-256 file, so that it can be handed on without looking inside the store.

#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

// Copies the stored package at `packagePath` to `folder`/<id>.zip, never over an existing file (nor
// through a link planted there), and writes <id>.zip.sha256 beside it; the copy's path. A copy that
// fails part way is removed.
Result<std::u16string> copyPackageToFolder(std::u16string_view packagePath, std::u16string_view folder,
                                           std::u16string_view packageId, std::u16string_view archiveSha256);

}  // namespace qv

#pragma once
// A byte range, or the whole line at an offset, read straight from a file that may not be open: the
// search results' copy commands use it. It uses its own readers, never a document's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/files/FileIdentity.h"

namespace qv {

struct SourceExcerpt {
  std::u16string text;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// Fails with kind file changed and "readSourceExcerpt: another file" when the path now names another
// file than `identity`, or "readSourceExcerpt: past the end" when the range no longer fits; with kind
// invalid data for a line or range beyond the limits.
Result<SourceExcerpt> readSourceExcerpt(std::u16string_view path, const std::optional<FileIdentity>& identity,
                                        std::uint64_t start, std::uint64_t end, bool wholeLine);

}  // namespace qv

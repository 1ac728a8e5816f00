#pragma once
// A ZIP archive's central directory read whole, each entry checked to lie inside the directory and
// its local header offset before the directory. A directory that does not parse is refused whole.

#include <cstdint>
#include <optional>
#include <vector>

#include "sources/zip/ZipDirectoryEntry.h"
#include "sources/zip/ZipEndRecord.h"

namespace qv {

class ByteSource;

class ZipCentralDirectory {
 public:
  static std::optional<std::vector<ZipDirectoryEntry>> read(ByteSource& file, std::uint64_t fileSize,
                                                            const ZipDirectoryPlace& place);
};

}  // namespace qv

#pragma once
// A member's local header read and held against its central directory entry: the same name, method
// and flags, and sizes and CRC-32 that agree (a header followed by a data descriptor may leave them 0).
// Gives where the member's data begins; none when the header disagrees or lies outside `end`.

#include <cstdint>
#include <optional>

#include "sources/zip/ZipDirectoryEntry.h"

namespace qv {

class ByteSource;

class ZipLocalHeader {
 public:
  static constexpr std::uint64_t kFixedBytes = 30;

  // `end` bounds the header and the member's data: the next member's header or the directory.
  static std::optional<std::uint64_t> dataOffset(ByteSource& file, std::uint64_t fileSize,
                                                 const ZipDirectoryEntry& entry, std::uint64_t end);
};

}  // namespace qv

#pragma once
// Finds a ZIP member's bytes with bounded reads: the end record in the file's last 64 KiB and 22
// bytes, the ZIP64 end record where there is one, the central directory, then the member's local
// header. Every offset and size is held against the file's size and the others, so a hostile archive
// makes no read outside the file and no allocation beyond the directory's bounded size. What it does
// not understand it declines, for the archive library to read.

#include <cstdint>
#include <optional>
#include <vector>

#include "sources/zip/ZipDirectoryEntry.h"

namespace qv {

class ByteSource;

struct ZipMemberPlace {
  ZipDirectoryEntry entry;
  std::uint64_t dataOffset = 0;
};

class ZipLocator {
 public:
  // None when the archive's directory cannot be placed and read.
  static std::optional<ZipLocator> open(ByteSource& file, std::uint64_t fileSize);

  // The member whose data begins at `dataOffset`: the one entry whose local header ends there, whose
  // data ends before the next member's header, whose header agrees with its directory entry, and
  // whose previous member's header and data end before its own header.
  std::optional<ZipMemberPlace> memberAt(ByteSource& file, std::uint64_t dataOffset) const;

  const std::vector<ZipDirectoryEntry>& entries() const { return entries_; }

 private:
  ZipLocator() = default;

  std::uint64_t fileSize_ = 0;
  std::uint64_t directoryOffset_ = 0;
  std::vector<ZipDirectoryEntry> entries_;
  std::vector<std::uint32_t> byOffset_;  // indexes of `entries_` by local header offset
};

}  // namespace qv

#pragma once
// Where a ZIP archive's central directory lies, from its end record (and the ZIP64 end record when a
// locator stands before it). Only a single-disk archive whose directory ends exactly where its end
// records begin is placed: anything else (several end records that could be the last, an archive
// spread over disks, bytes before or after the directory) is left undecided, for another reader.

#include <cstdint>
#include <optional>

namespace qv {

class ByteSource;

struct ZipDirectoryPlace {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t entries = 0;
};

class ZipEndRecord {
 public:
  static constexpr std::uint64_t kRecordBytes = 22;
  static constexpr std::uint64_t kMaxCommentBytes = 0xFFFF;
  // A directory larger than this is not read into memory.
  static constexpr std::uint64_t kMaxDirectoryBytes = 32u << 20;

  static std::optional<ZipDirectoryPlace> find(ByteSource& file, std::uint64_t fileSize);

 private:
  // The ZIP64 end record the locator before `endOffset` names: none when there is no locator, an
  // empty place when there is one but its record does not hold; `directoryEnd` receives the record's
  // offset.
  static std::optional<std::optional<ZipDirectoryPlace>> findZip64(ByteSource& file, std::uint64_t fileSize,
                                                                   std::uint64_t endOffset,
                                                                   std::uint64_t* directoryEnd);
};

}  // namespace qv

#pragma once
// One member as a ZIP archive's central directory records it, its ZIP64 fields applied.

#include <cstdint>
#include <string>

namespace qv {

struct ZipDirectoryEntry {
  std::string name;  // the bytes as stored
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint64_t localHeaderOffset = 0;
  bool zip64Size = false;  // the uncompressed size came from a ZIP64 field, not 32 bits of it
};

}  // namespace qv

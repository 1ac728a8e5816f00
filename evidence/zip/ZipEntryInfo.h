#pragma once
// One member of a ZIP archive, as the writer wrote it or the reader found it.

#include <cstdint>
#include <string>

namespace qv {

struct ZipEntryInfo {
  std::string name;  // UTF-8, '/' between segments
  bool deflated = true;
  std::uint16_t flags = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint64_t localHeaderOffset = 0;
  std::uint64_t dataOffset = 0;  // the first byte of the member's data
  std::uint16_t dosTime = 0;
  std::uint16_t dosDate = 0;
};

}  // namespace qv

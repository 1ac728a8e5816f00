#include "eventlog/exported/EvtxChunkChecksum.h"

#include <array>
#include <climits>
#include <cstring>

namespace {

// Eight bytes a step, each through a table of its own (slicing by eight): about a byte a cycle with no
// library to load; the front's other CRC-32 (ISA-L's) would load one more shared library than a small
// log's whole check takes.
using SliceTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr SliceTables makeSliceTables() {
  SliceTables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    tables[0][byte] = crc;
  }
  for (std::size_t slice = 1; slice < tables.size(); ++slice) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const std::uint32_t before = tables[slice - 1][byte];
      tables[slice][byte] = (before >> 8) ^ tables[0][before & 0xFF];
    }
  }
  return tables;
}

constexpr SliceTables kSlices = makeSliceTables();

std::uint32_t crc32(std::uint32_t initial, const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t crc = ~initial;
  for (; count >= 8; bytes += 8, count -= 8) {
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, bytes, 4);
    std::memcpy(&high, bytes + 4, 4);
    low ^= crc;  // little-endian: the first byte is the lowest
    crc = kSlices[7][low & 0xFF] ^ kSlices[6][(low >> 8) & 0xFF] ^ kSlices[5][(low >> 16) & 0xFF] ^
          kSlices[4][low >> 24] ^ kSlices[3][high & 0xFF] ^ kSlices[2][(high >> 8) & 0xFF] ^
          kSlices[1][(high >> 16) & 0xFF] ^ kSlices[0][high >> 24];
  }
  for (; count > 0; ++bytes, --count) crc = (crc >> 8) ^ kSlices[0][(crc ^ *bytes) & 0xFF];
  return ~crc;
}

}  // namespace

extern "C" int libevtx_checksum_calculate_little_endian_crc32(std::uint32_t* crc32Out,
                                                              const std::uint8_t* buffer, std::size_t size,
                                                              std::uint32_t initialValue,
                                                              std::intptr_t** /*error*/) {
  if (crc32Out == nullptr || buffer == nullptr || size > static_cast<std::size_t>(SSIZE_MAX)) return -1;
  *crc32Out = crc32(initialValue, buffer, size);
  return 1;
}

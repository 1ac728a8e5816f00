#pragma once
// The CRC-32 of ZIP and zlib (reflected polynomial 0xEDB88320).

#include <cstdint>
#include <span>

namespace qv {

// Continues `crc` (0 to start) over `bytes`: continuing the CRC of a over b gives the CRC of a then b.
std::uint32_t crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace qv

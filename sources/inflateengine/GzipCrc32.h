#pragma once
// The CRC-32 of gzip and ZIP (the reflected polynomial 0xEDB88320), carried on from a previous value as
// zlib's crc32 carries it.

#include <cstdint>
#include <span>

namespace qv {

// The CRC-32 of `bytes` after the bytes whose CRC-32 was `crc` (0 before the first).
std::uint32_t gzipCrc32(std::uint32_t crc, std::span<const std::uint8_t> bytes);

}  // namespace qv

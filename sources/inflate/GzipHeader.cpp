/*
 * Measures the gzip header at the start of a byte run without keeping state: a caller that gets
 * NeedMore calls again with a longer run from the same start. Optional fields are walked in their
 * stored order, since each one begins where the last ended.
 */
#include "sources/inflate/GzipHeader.h"

#include <isa-l/crc.h>

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr std::size_t kFixedBytes = 10;
constexpr std::uint8_t kHeaderCheck = 0x02;
constexpr std::uint8_t kExtra = 0x04;
constexpr std::uint8_t kName = 0x08;
constexpr std::uint8_t kComment = 0x10;
constexpr std::uint8_t kReservedFlags = 0xE0;

// The end of a zero-terminated field starting at `at`, past its zero; 0 when the bytes end first.
std::size_t endOfTerminated(std::span<const std::uint8_t> bytes, std::size_t at) {
  const void* zero = std::memchr(bytes.data() + at, 0, bytes.size() - at);
  if (zero == nullptr) return 0;
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data()) + 1;
}

}  // namespace

GzipHeader scanGzipHeader(std::span<const std::uint8_t> bytes) {
  GzipHeader header;
  if (bytes.empty()) {
    header.scan = GzipHeaderScan::NeedMore;
    return header;
  }
  static constexpr std::uint8_t kMagic[] = {0x1F, 0x8B, 0x08};
  // Only the bytes present are compared, so a lone 0x1F gives NeedMore while 0x1F 0x00 is refused
  // at once.
  const std::size_t known = std::min(bytes.size(), sizeof kMagic);
  if (std::memcmp(bytes.data(), kMagic, known) != 0) return header;
  if (bytes.size() > 3 && (bytes[3] & kReservedFlags) != 0) return header;
  header.scan = GzipHeaderScan::NeedMore;
  if (bytes.size() < kFixedBytes) return header;
  const std::uint8_t flags = bytes[3];
  std::size_t length = kFixedBytes;
  if ((flags & kExtra) != 0) {
    if (bytes.size() < length + 2) return header;
    // The field's length is little-endian: bytes 05 01 give 261, so the header so far runs to 10 +
    // 2 + 261 = 273.
    length += 2 + (static_cast<std::size_t>(bytes[length + 1]) << 8 | bytes[length]);
    if (bytes.size() < length) return header;
  }
  for (const std::uint8_t field : {kName, kComment}) {
    if ((flags & field) == 0) continue;
    length = endOfTerminated(bytes, length);
    if (length == 0) return header;
  }
  if ((flags & kHeaderCheck) != 0) {
    if (bytes.size() < length + 2) return header;
    const std::uint32_t crc = crc32_gzip_refl(0, bytes.data(), length);
    const std::uint32_t stored = static_cast<std::uint32_t>(bytes[length + 1]) << 8 | bytes[length];
    // The check is the low half of the CRC-32 over all header bytes before it. A mismatch still
    // scans as Complete, so callers must test checkFails.
    header.checkFails = (crc & 0xFFFF) != stored;
    length += 2;
  }
  header.scan = GzipHeaderScan::Complete;
  header.length = length;
  return header;
}

}  // namespace qv

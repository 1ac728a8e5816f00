#pragma once
// The little-endian fields and signatures of ZIP records (PKWARE's APPNOTE), read from bytes whose
// length the caller has checked.

#include <cstddef>
#include <cstdint>
#include <span>

namespace qv::zipfield {

inline constexpr std::uint32_t kLocalSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralSignature = 0x02014B50;
inline constexpr std::uint32_t kEndSignature = 0x06054B50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
// A 16- or 32-bit field holding this says its value is in the ZIP64 record or extra field.
inline constexpr std::uint16_t kMarker16 = 0xFFFF;
inline constexpr std::uint32_t kMarker32 = 0xFFFF'FFFF;
inline constexpr std::uint16_t kZip64ExtraId = 0x0001;

inline std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(u16(bytes, at)) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

inline std::uint64_t u64(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint64_t>(u32(bytes, at)) | static_cast<std::uint64_t>(u32(bytes, at + 4)) << 32;
}

}  // namespace qv::zipfield

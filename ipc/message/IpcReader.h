#pragma once
// A position over the bytes of a message; every read fails when fewer bytes remain than it needs.

#include <cstdint>
#include <span>
#include <string>

#include "core/base/Result.h"

namespace qv {

class IpcReader {
 public:
  // `context` is the error's context when a read runs short or a text is not valid.
  IpcReader(std::span<const std::uint8_t> bytes, const char* context) : bytes_(bytes), context_(context) {}

  std::size_t remaining() const { return bytes_.size() - position_; }

  Result<std::uint8_t> readU8();
  Result<std::uint16_t> readU16();
  Result<std::uint32_t> readU32();
  Result<std::uint64_t> readU64();
  // UTF-16LE units; an odd size or a 0 unit fails.
  Result<std::u16string> readUtf16Text(std::size_t sizeBytes);
  Result<std::string> readBytes(std::size_t sizeBytes);

 private:
  Result<std::uint64_t> readLittleEndian(std::size_t size);
  Error failure() const;

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  const char* context_;
};

}  // namespace qv

/*
 * Walks a byte span from front to back, turning little-endian numbers, UTF-16 text and raw bytes
 * into values. The number reads share one helper, and each successful read moves the position past
 * what it took. A failed read yields the same invalid-data error with the caller's context.
 */
#include "ipc/message/IpcReader.h"

namespace qv {

Error IpcReader::failure() const {
  return makeError(ErrorKind::InvalidData, context_);
}

Result<std::uint64_t> IpcReader::readLittleEndian(std::size_t size) {
  // Tested before any byte is touched; the position never passes the end, so remaining() cannot
  // wrap.
  if (remaining() < size) return failure();
  std::uint64_t value = 0;
  // The lowest byte comes first: 34 12 gives 0x1234. Widening to 64 bits before the shift keeps
  // shifts up to 56 defined.
  for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{bytes_[position_ + i]} << (8 * i);
  position_ += size;
  return value;
}

Result<std::uint8_t> IpcReader::readU8() {
  auto value = readLittleEndian(1);
  if (!value) return value.error();
  return static_cast<std::uint8_t>(*value);
}

Result<std::uint16_t> IpcReader::readU16() {
  auto value = readLittleEndian(2);
  if (!value) return value.error();
  return static_cast<std::uint16_t>(*value);
}

Result<std::uint32_t> IpcReader::readU32() {
  auto value = readLittleEndian(4);
  if (!value) return value.error();
  return static_cast<std::uint32_t>(*value);
}

Result<std::uint64_t> IpcReader::readU64() {
  return readLittleEndian(8);
}

Result<std::u16string> IpcReader::readUtf16Text(std::size_t sizeBytes) {
  // Checking the size first also keeps a false announced length from causing a large allocation.
  if (sizeBytes % 2 != 0 || remaining() < sizeBytes) return failure();
  std::u16string text(sizeBytes / 2, u'\0');
  for (char16_t& unit : text) {
    unit = static_cast<char16_t>(bytes_[position_] | bytes_[position_ + 1] << 8);
    position_ += 2;
    if (unit == 0) return failure();
  }
  return text;
}

Result<std::string> IpcReader::readBytes(std::size_t sizeBytes) {
  if (remaining() < sizeBytes) return failure();
  std::string bytes(reinterpret_cast<const char*>(bytes_.data() + position_), sizeBytes);
  position_ += sizeBytes;
  return bytes;
}

}  // namespace qv

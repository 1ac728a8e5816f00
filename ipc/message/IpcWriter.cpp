/*
 * Builds message bytes by appending to a vector the caller owns, which must outlive the writer.
 * Wider numbers are split into narrower ones, and each field goes out as a header followed by its
 * value.
 */
#include "ipc/message/IpcWriter.h"

namespace qv {

void IpcWriter::putU16(std::uint16_t value) {
  out_.push_back(static_cast<std::uint8_t>(value));
  out_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void IpcWriter::putU32(std::uint32_t value) {
  // The low half goes first, so 0x11223344 ends up as 44 33 22 11.
  putU16(static_cast<std::uint16_t>(value));
  putU16(static_cast<std::uint16_t>(value >> 16));
}

void IpcWriter::putU64(std::uint64_t value) {
  putU32(static_cast<std::uint32_t>(value));
  putU32(static_cast<std::uint32_t>(value >> 32));
}

void IpcWriter::putFieldHeader(std::uint16_t id, std::size_t size) {
  putU16(id);
  putU16(0);
  // The size is cut to 32 bits, so values must stay below 4 GiB.
  putU32(static_cast<std::uint32_t>(size));
}

void IpcWriter::putTextField(std::uint16_t id, std::u16string_view text) {
  // The header counts bytes, not units: three units announce 6.
  putFieldHeader(id, text.size() * 2);
  for (const char16_t unit : text) putU16(unit);
}

void IpcWriter::putU32Field(std::uint16_t id, std::uint32_t value) {
  putFieldHeader(id, 4);
  putU32(value);
}

void IpcWriter::putU64Field(std::uint16_t id, std::uint64_t value) {
  putFieldHeader(id, 8);
  putU64(value);
}

void IpcWriter::putBytesField(std::uint16_t id, std::string_view bytes) {
  putFieldHeader(id, bytes.size());
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

}  // namespace qv

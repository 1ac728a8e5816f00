#pragma once
// Appends the pieces of a message to a byte vector, little-endian.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class IpcWriter {
 public:
  explicit IpcWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void putU8(std::uint8_t value) { out_.push_back(value); }
  void putU16(std::uint16_t value);
  void putU32(std::uint32_t value);
  void putU64(std::uint64_t value);

  // A field header (id, reserved 0, value size) and its value.
  void putTextField(std::uint16_t id, std::u16string_view text);
  void putU32Field(std::uint16_t id, std::uint32_t value);
  void putU64Field(std::uint16_t id, std::uint64_t value);
  void putBytesField(std::uint16_t id, std::string_view bytes);

 private:
  void putFieldHeader(std::uint16_t id, std::size_t size);
  std::vector<std::uint8_t>& out_;
};

}  // namespace qv

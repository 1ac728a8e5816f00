#pragma once
// Bytes written as lower-case hex digits, two per byte: identifiers, digests and file ids.

#include <cstdint>
#include <span>

namespace qv {

inline constexpr char16_t kHexDigits[] = u"0123456789abcdef";

// For UTF-16 text and for UTF-8 (ASCII) text alike.
template <typename Text>
void appendHexBytes(Text& out, std::span<const std::uint8_t> bytes) {
  using Unit = typename Text::value_type;
  for (const std::uint8_t byte : bytes) {
    out.push_back(static_cast<Unit>(kHexDigits[byte >> 4]));
    out.push_back(static_cast<Unit>(kHexDigits[byte & 0x0F]));
  }
}

}  // namespace qv

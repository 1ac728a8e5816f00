#pragma once
// What the raw bytes of UTF-8 text tell before any decoding: a leading byte-order mark and the bytes that
// can only continue a character.

#include <cstdint>
#include <string_view>

namespace qv {

// Editors on some systems begin UTF-8 files with it; readers skip it.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// 10xxxxxx: a byte inside a character, never at its start.
constexpr bool isUtf8Continuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace qv

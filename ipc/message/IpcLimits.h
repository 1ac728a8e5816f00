#pragma once
// Bounds of the values that both the binary messages and the JSON hand-over texts carry, so a value one
// accepts the other accepts too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/text/find/CharClass.h"

namespace qv {

inline constexpr std::size_t kIpcIdUnits = 32;  // instance, group and file ids
inline constexpr std::size_t kIpcMaxPathUnits = 32767;
inline constexpr std::size_t kIpcMaxFormatKeyUnits = 72;
inline constexpr std::size_t kIpcMaxTitleUnits = 512;
inline constexpr std::uint32_t kIpcMaxWindowNumber = 1000;

// Ids are written in lower-case hex only, so an upper-case id is someone else's.
inline bool isIpcId(std::u16string_view text) {
  return text.size() == kIpcIdUnits && std::all_of(text.begin(), text.end(), [](char16_t c) {
           return isAsciiDigit(c) || (c >= u'a' && c <= u'f');
         });
}

}  // namespace qv

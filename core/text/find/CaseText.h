#pragma once
// Case-insensitive comparison of names, keys and extensions: ordinal, unit by unit through the simple
// Unicode case mapping, never the user's locale. Paths are compared exactly and do not come here.

#include <optional>
#include <string>
#include <string_view>

#include "core/text/find/CharClass.h"

namespace qv {

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b);
inline bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}
// The first position where `needle` occurs ignoring case; an empty needle gives none.
std::optional<std::size_t> findIgnoreCase(std::u16string_view text, std::u16string_view needle);
// The order of sorted name lists.
bool lessOrdinalIgnoreCase(std::u16string_view a, std::u16string_view b);
// toLowerUnit of a unit from 0x80 on.
char16_t toLowerUnitBeyondAscii(char16_t c);
// One unit through the simple lower-case mapping; a surrogate stays as it is. Inline for ASCII, which
// the comparisons of field values and names meet nearly always.
inline char16_t toLowerUnit(char16_t c) {
  if (c < 0x80) return lowerAsciiUnit(c);
  return toLowerUnitBeyondAscii(c);
}
// Every unit through the simple lower-case mapping.
std::u16string toLowerCopy(std::u16string_view text);
// Whether the lowered text holds `lowerFilter`, which the caller lowered once (the finds of the lists).
bool lowerContains(std::u16string_view text, std::u16string_view lowerFilter);
// Every unit through the simple upper-case mapping (titles and badges).
std::u16string toUpperCopy(std::u16string_view text);
// Only A to Z become a to z; for keys and units.
std::u16string toLowerAscii(std::u16string_view text);

}  // namespace qv

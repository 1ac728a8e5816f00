#pragma once
// UTF-8 <-> UTF-16 conversions. Text lives as UTF-16 in memory; files are UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// U+FFFD: what every broken sequence or unpaired surrogate becomes.
inline constexpr char16_t kReplacementCharacter = 0xFFFD;

// Invalid or truncated sequences become U+FFFD; never fails.
std::u16string utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD; never fails.
std::string utf16ToUtf8(std::u16string_view text);
// Code point by code point: a broken surrogate becomes EF BF BD and the scan goes on with the next unit.
std::string toUtf8(std::u16string_view text);
// For ASCII literals and other texts known to be 7-bit (error contexts, keys).
std::u16string asciiToUtf16(std::string_view ascii);

// The longest prefix whose UTF-8 form fits in `byteBudget` bytes; a surrogate pair is kept or dropped
// whole. `shortened` tells whether anything was left out.
std::u16string prefixWithinUtf8Bytes(std::u16string_view text, std::size_t byteBudget, bool& shortened);

void appendUtf8(std::string& out, std::u16string_view text);
// One code point (at most U+10FFFF) as UTF-8.
void appendCodePointUtf8(std::string& out, char32_t codePoint);
void appendUtf16(std::u16string& out, std::string_view utf8);

}  // namespace qv

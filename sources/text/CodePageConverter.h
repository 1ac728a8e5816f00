#pragma once
// Windows code pages decoded through ICU converters, one set of converters per thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Appends the text of `bytes` in code page `codePage`; with `offsets`, one entry per appended unit: the
// offset of the first byte of its character. Undecodable bytes become U+FFFD. Gives false, appending
// nothing, when the code page has no converter.
bool decodeCodePage(std::uint32_t codePage, std::span<const std::uint8_t> bytes, std::u16string& text,
                    std::vector<std::uint32_t>* offsets);

// The bytes of `text` in code page `codePage` when every character has an exact mapping there (no
// look-alike, no substitute); nothing otherwise, and when the code page has no converter.
std::optional<std::vector<std::uint8_t>> encodeCodePageExactly(std::uint32_t codePage,
                                                               std::u16string_view text);
// A code page whose characters may take more than one byte (Shift-JIS, GBK, ...).
bool isMultiByteCodePage(std::uint32_t codePage);
// The byte starts a character of two or more bytes in that code page.
bool isLeadByte(std::uint32_t codePage, std::uint8_t byte);

}  // namespace qv

#pragma once
// Windows code pages decoded through ICU converters, one set of converters per thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv {

// Appends the text of `bytes` in code page `codePage`; with `offsets`, one entry per appended unit: the
// offset of the first byte of its character. Undecodable bytes become U+FFFD. Gives false, appending
// nothing, when the code page has no converter.
bool decodeCodePage(std::uint32_t codePage, std::span<const std::uint8_t> bytes, std::u16string& text,
                    std::vector<std::uint32_t>* offsets);

// A code page whose characters may take more than one byte (Shift-JIS, GBK, ...).
bool isMultiByteCodePage(std::uint32_t codePage);
// The byte starts a character of two or more bytes in that code page.
bool isLeadByte(std::uint32_t codePage, std::uint8_t byte);

}  // namespace qv

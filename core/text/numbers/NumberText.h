#pragma once
// Numbers as text and back: the program's one look for numbers, whatever the locale.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// "1,234,567": "," before every group of three digits from the right.
std::u16string formatThousands(std::uint64_t value);

// The decimal digits of `value`, at least `minDigits` of them (zeros in front), appended to `out`.
void appendDecimal(std::u16string& out, std::uint64_t value, std::size_t minDigits = 0);

// The whole text must be ASCII digits (at least one) that fit in 64 bits.
std::optional<std::uint64_t> parseDecimalU64(std::u16string_view text);

// Reads consecutive ASCII digits from `pos` (advancing it) into `value`; true when at least one digit was
// read without overflow.
bool readDecimalDigits(std::u16string_view text, std::size_t& pos, std::uint64_t& value);

// value = value * factor + addend, unless that overflows 64 bits (then false and value unchanged).
bool multiplyAdd(std::uint64_t& value, std::uint64_t factor, std::uint64_t addend);

std::u16string_view boolText(bool value);  // "true" or "false"

}  // namespace qv

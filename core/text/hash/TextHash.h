#pragma once
// Keyed hashes for the program's own hash maps. The key changes with every process, so a hash value is
// never stored or compared across processes.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv {

// SipHash-1-3 (one compression round per block, three finalisation rounds).
std::uint64_t sipHash13(const void* bytes, std::size_t length, std::uint64_t key0, std::uint64_t key1);
// sipHash13 with the process hash key.
std::uint64_t hashBytes(const void* bytes, std::size_t length);
// Over the UTF-16 code units as little-endian bytes: equal only for texts equal unit by unit.
std::uint64_t hashText(std::u16string_view text);

}  // namespace qv

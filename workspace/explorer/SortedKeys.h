#pragma once
// Sorting names by their sort keys (byte strings compared with `<`) when there are many: each name's
// place holds the first sixteen bytes of its key after the prefix that every key shares, so that most
// pairs are told apart by two integers, and the names are put in order by those first with a radix sort.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// One name's place: the sixteen bytes, big-endian and padded with zero bytes, the whole key and the
// name's index in its list (lists hold fewer than 2^32 names: the model's rows are 32-bit too).
struct SortedKey {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  const char* key = nullptr;
  std::uint32_t keyLength = 0;
  std::uint32_t index = 0;
};

// By key, and equal keys by index: the order of a stable sort. It compares whole keys, so it also
// merges lists that were sorted apart (whose heads skip different prefixes).
bool keyBefore(const SortedKey& a, const SortedKey& b);

// The names whose keys lie one after the other in `keys`, the i-th ending at ends[i] and belonging to
// the name indexes[i], in order of keyBefore. The places point into `keys`.
std::vector<SortedKey> sortKeys(std::string_view keys, const std::vector<std::size_t>& ends,
                                const std::vector<std::size_t>& indexes);

}  // namespace qv

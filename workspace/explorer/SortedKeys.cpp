#include "workspace/explorer/SortedKeys.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

// Below this many names a comparison sort is quicker than the radix passes.
constexpr std::size_t kFewNames = 256;
constexpr unsigned kRadixBits = 11;
constexpr std::size_t kRadixBuckets = std::size_t{1} << kRadixBits;

std::uint64_t bigEndianAt(const char* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i)
    value = (value << 8) | (i < count ? static_cast<unsigned char>(bytes[i]) : 0u);
  return value;
}

// The bytes every key starts with: names of one folder often share a long prefix ("app-2024-"), and
// bytes that never differ would only fill the heads.
std::size_t sharedPrefix(std::string_view keys, const std::vector<std::size_t>& ends) {
  if (ends.empty()) return 0;
  const std::string_view first = keys.substr(0, ends[0]);
  std::size_t shared = first.size();
  std::size_t from = 0;
  for (const std::size_t end : ends) {
    const std::string_view key = keys.substr(from, std::min(end - from, shared));
    shared =
        static_cast<std::size_t>(std::mismatch(key.begin(), key.end(), first.begin()).first - key.begin());
    from = end;
  }
  return shared;
}

// A stable LSD radix sort on `high`, over the digits in which the heads differ at all.
void radixSortByHigh(std::vector<SortedKey>& items) {
  std::uint64_t allSet = ~std::uint64_t{0};
  std::uint64_t anySet = 0;
  for (const SortedKey& item : items) {
    allSet &= item.high;
    anySet |= item.high;
  }
  const std::uint64_t varying = allSet ^ anySet;
  std::vector<SortedKey> spare(items.size());
  std::vector<std::size_t> starts(kRadixBuckets);
  for (unsigned shift = 0; shift < 64; shift += kRadixBits) {
    if (((varying >> shift) & (kRadixBuckets - 1)) == 0) continue;
    std::fill(starts.begin(), starts.end(), 0);
    for (const SortedKey& item : items) ++starts[(item.high >> shift) & (kRadixBuckets - 1)];
    std::size_t next = 0;
    for (std::size_t& start : starts) next += std::exchange(start, next);
    for (const SortedKey& item : items) spare[starts[(item.high >> shift) & (kRadixBuckets - 1)]++] = item;
    items.swap(spare);
  }
}

// Within one list the heads decide most pairs.
bool headBefore(const SortedKey& a, const SortedKey& b) {
  if (a.high != b.high) return a.high < b.high;
  if (a.low != b.low) return a.low < b.low;
  return keyBefore(a, b);
}

}  // namespace

bool keyBefore(const SortedKey& a, const SortedKey& b) {
  const int compared = std::string_view(a.key, a.keyLength).compare(std::string_view(b.key, b.keyLength));
  if (compared != 0) return compared < 0;
  return a.index < b.index;
}

std::vector<SortedKey> sortKeys(std::string_view keys, const std::vector<std::size_t>& ends,
                                const std::vector<std::size_t>& indexes) {
  // Every key shares the prefix, so leaving it out of the heads changes no comparison.
  const std::size_t shared = sharedPrefix(keys, ends);
  std::vector<SortedKey> items;
  items.reserve(ends.size());
  std::size_t from = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    const char* key = keys.data() + from;
    const std::size_t length = ends[i] - from;
    const std::size_t rest = length - shared;
    items.push_back({bigEndianAt(key + shared, rest), rest > 8 ? bigEndianAt(key + shared + 8, rest - 8) : 0,
                     key, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(indexes[i])});
    from = ends[i];
  }
  if (items.size() < kFewNames) {
    std::sort(items.begin(), items.end(), headBefore);
    return items;
  }
  radixSortByHigh(items);
  // Names whose heads begin alike are put in order by the rest.
  for (auto run = items.begin(); run != items.end();) {
    const auto end =
        std::find_if(run + 1, items.end(), [&](const SortedKey& item) { return item.high != run->high; });
    if (end - run > 1) std::sort(run, end, headBefore);
    run = end;
  }
  return items;
}

}  // namespace qv

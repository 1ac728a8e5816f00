/*
 * Turns symbol frequencies into Huffman code lengths and those into the bit patterns to write.
 * huffmanLengths works on a copy of the frequencies and rebuilds the tree through treeDepths, with
 * flatter weights each time, until the deepest leaf fits the limit. canonicalCodes needs nothing
 * but the lengths, so a decoder given the same lengths arrives at the same codes.
 */
#include "evidence/deflate/HuffmanLengths.h"

#include <algorithm>
#include <array>
#include <queue>
#include <utility>
#include <vector>

#include "sources/inflateengine/DeflateTables.h"

namespace qv::deflate {
namespace {

// Builds the tree over the non-zero frequencies and returns the deepest leaf's depth.
int treeDepths(std::span<const std::uint32_t> weights, std::span<std::uint8_t> lengths) {
  struct Node {
    std::uint64_t weight;
    int parent;
  };
  std::vector<Node> nodes;
  // Leaves are pushed before any joined node, so leaf i is also node i, and this maps it back to
  // its symbol.
  std::vector<int> leafSymbol;
  nodes.reserve(weights.size() * 2);
  using Entry = std::pair<std::uint64_t, int>;  // (weight, node number): ties go to the older node
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
  for (std::size_t symbol = 0; symbol < weights.size(); ++symbol) {
    if (weights[symbol] == 0) continue;
    heap.emplace(weights[symbol], static_cast<int>(nodes.size()));
    nodes.push_back({weights[symbol], -1});
    leafSymbol.push_back(static_cast<int>(symbol));
  }
  while (heap.size() > 1) {
    const auto [weightA, a] = heap.top();
    heap.pop();
    const auto [weightB, b] = heap.top();
    heap.pop();
    const int joined = static_cast<int>(nodes.size());
    nodes.push_back({weightA + weightB, -1});
    nodes[static_cast<std::size_t>(a)].parent = joined;
    nodes[static_cast<std::size_t>(b)].parent = joined;
    heap.emplace(weightA + weightB, joined);
  }
  // Parents are always numbered after their children, so depths fill in from the root down.
  std::vector<int> depth(nodes.size(), 0);
  for (std::size_t n = nodes.size(); n-- > 0;) {
    if (nodes[n].parent >= 0) depth[n] = depth[static_cast<std::size_t>(nodes[n].parent)] + 1;
  }
  int deepest = 0;
  std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
  for (std::size_t leaf = 0; leaf < leafSymbol.size(); ++leaf) {
    // A lone leaf is its own root at depth 0, yet still needs one bit.
    const int length = std::max(depth[leaf], 1);
    deepest = std::max(deepest, length);
    // The clamp only keeps the byte from wrapping; the true depth is returned, so the caller still
    // sees a tree that is too deep.
    lengths[static_cast<std::size_t>(leafSymbol[leaf])] = static_cast<std::uint8_t>(std::min(length, 255));
  }
  return deepest;
}

}  // namespace

void huffmanLengths(std::span<const std::uint32_t> frequencies, int bitLimit,
                    std::span<std::uint8_t> lengths) {
  std::vector<std::uint32_t> weights(frequencies.begin(), frequencies.end());
  auto used = std::count_if(weights.begin(), weights.end(), [](std::uint32_t f) { return f != 0; });
  for (std::size_t symbol = 0; used < 2 && symbol < weights.size(); ++symbol) {
    if (weights[symbol] == 0) weights[symbol] = 1, ++used;
  }
  // Halving evens out the weights: 1,1,2,4,8 gives depth 4, and halved to 1,1,1,2,4 it gives depth
  // 3. Rounding up keeps a 1 at 1, where plain halving would drop the symbol. The loop ends only
  // if 2^bitLimit is at least the number of used symbols.
  while (treeDepths(weights, lengths) > bitLimit) {
    for (auto& weight : weights) {
      if (weight != 0) weight = (weight + 1) / 2;
    }
  }
}

void canonicalCodes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes) {
  std::array<std::uint16_t, kMaxCodeBits + 1> count{};
  for (const std::uint8_t length : lengths) {
    if (length != 0) ++count[length];
  }
  std::array<std::uint16_t, kMaxCodeBits + 2> next{};
  std::uint32_t code = 0;
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    // First code of each length. Lengths 2,1,3,3 give first codes 0, 10 and 110, so the symbols
    // get 10, 0, 110 and 111 before reversal. No length may exceed kMaxCodeBits, which bounds both
    // tables.
    code = (code + count[static_cast<std::size_t>(bits - 1)]) << 1;
    next[static_cast<std::size_t>(bits)] = static_cast<std::uint16_t>(code);
  }
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const int length = lengths[symbol];
    if (length == 0) {
      codes[symbol] = 0;
      continue;
    }
    std::uint32_t value = next[static_cast<std::size_t>(length)]++;
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < length; ++bit, value >>= 1) reversed = (reversed << 1) | (value & 1u);
    codes[symbol] = static_cast<std::uint16_t>(reversed);
  }
}

}  // namespace qv::deflate

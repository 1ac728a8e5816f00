/*
 * Compresses bytes into a raw DEFLATE stream through a 64 KiB window, with greedy hash-chain
 * matching and a choice at each block between dynamic Huffman codes and stored bytes. Fed bytes
 * enter the window, the encode loop turns them into literal and match symbols, and writeBlock
 * counts those symbols, builds codes from the counts and sends the result out bit by bit. The
 * window, chain tables, pending symbols and partly filled byte carry over between calls, so one
 * object serves one stream: feed as often as needed, then finish.
 */
#pragma once
// The evidence encoder's algorithm written out plainly, one step at a time and with none of the
// library's speed work (no word compares, no prefetch, no code tables, bits written one by one): the
// tests hold the library's bytes to this encoder's.

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "sources/inflateengine/DeflateTables.h"

namespace qv::test {

class ReferenceDeflate {
 public:
  void feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    if (finished_) return;
    std::size_t at = 0;
    while (at < bytes.size()) {
      // Sliding waits until more bytes need room. 100,000 bytes in one call go in as 65,536, then
      // 32,768 and 1,696, with a slide before each of the last two.
      if (fill_ == kWindow) slide(out);
      const std::size_t take = std::min(bytes.size() - at, static_cast<std::size_t>(kWindow - fill_));
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), take, window_.begin() + fill_);
      fill_ += static_cast<int>(take);
      at += take;
      encode(false, out);
    }
  }

  void finish(std::vector<std::uint8_t>& out) {
    if (finished_) return;
    // Drains the last 258 or fewer bytes that feed holds back. The block after it is written even
    // with nothing pending, since the stream must end in a block marked final.
    encode(true, out);
    writeBlock(true, out);
    while (bitCount_ != 0) putBit(0, out);
    finished_ = true;
  }

  static std::vector<std::uint8_t> of(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    ReferenceDeflate encoder;
    encoder.feed(bytes, out);
    encoder.finish(out);
    return out;
  }

 private:
  static constexpr int kWindow = 65536;
  static constexpr int kHalf = 32768;
  static constexpr int kMaxChain = 64;
  static constexpr int kNice = 128;

  // The mask drops the first byte's top three bits, so 'a' (0x61) and 'A' (0x41) before the same
  // two bytes share a hash. Equal hashes therefore don't prove a match.
  int hash(int p) const { return ((window_[p] << 10) ^ (window_[p + 1] << 5) ^ window_[p + 2]) & 0x7FFF; }

  void insert(int p) {
    // The last two positions before the fill lack three bytes to hash. If a match has covered one,
    // it stays out of the chains even after more bytes arrive, so the sizes of the fed pieces can
    // change the stream.
    if (p + 2 >= fill_) return;
    const int h = hash(p);
    links_[p % kHalf] = heads_[h];
    heads_[h] = p;
  }

  void slide(std::vector<std::uint8_t>& out) {
    // The open block must be closed before the bytes move: if it is stored, its bytes are copied
    // from the window, starting at blockStart_.
    if (position_ > blockStart_ || !pending_.empty()) writeBlock(false, out);
    std::copy(window_.begin() + kHalf, window_.end(), window_.begin());
    fill_ -= kHalf;
    position_ -= kHalf;
    blockStart_ -= kHalf;
    for (auto* table : {&heads_, &links_}) {
      // Positions in the dropped half become -1, the empty mark; 40,000 becomes 7,232. The links
      // need no reordering, because moving by kHalf leaves a position's index modulo kHalf
      // unchanged.
      for (int& value : *table) value = value < kHalf ? -1 : value - kHalf;
    }
  }

  void encode(bool final, std::vector<std::uint8_t>& out) {
    // Until the end, a position is coded with more than 258 bytes ahead of it, so a match isn't
    // cut short merely because a piece ended.
    while (position_ < (final ? fill_ : fill_ - 258)) {
      const auto [length, distance] = longestMatch(position_, std::min(258, fill_ - position_));
      if (length < 3) {
        pending_.push_back(window_[position_]);
        insert(position_);
        position_ += 1;
      } else {
        // The top bit marks a match, the length sits from bit 16 and the distance less one in the
        // low 16 bits: length 258 at distance 32,768 is 0x81027FFF.
        pending_.push_back(0x8000'0000u | static_cast<std::uint32_t>(length) << 16 |
                           static_cast<std::uint32_t>(distance - 1));
        // Every position the match covers is offered to the chains, so later matches can start
        // inside it. This comes after the search, which must not find the position itself.
        for (int i = 0; i < length; ++i) insert(position_ + i);
        position_ += length;
      }
      if (pending_.size() == 32768) writeBlock(false, out);
    }
  }

  std::pair<int, int> longestMatch(int p, int m) const {
    if (m < 3 || p + 2 >= fill_) return {0, 0};
    int candidate = heads_[hash(p)];
    int best = 0;
    int bestDistance = 0;
    for (int budget = kMaxChain; budget > 0 && candidate >= 0; --budget) {
      const int distance = p - candidate;
      if (distance == 0 || distance > 32768) break;
      // A candidate that differs at offset best can't beat the current match. The read stays
      // within the fill because the loop ends once best reaches m.
      if (window_[p + best] == window_[candidate + best] && window_[p] == window_[candidate]) {
        int count = 0;
        while (count < m && window_[p + count] == window_[candidate + count]) ++count;
        // Strictly longer is required, so among equal lengths the nearest candidate wins.
        if (count > best) {
          best = count;
          bestDistance = distance;
          if (best >= kNice || best >= m) break;
        }
      }
      const int next = links_[candidate % kHalf];
      // Positions must fall along a chain, which keeps the walk from circling.
      if (next >= candidate || next < 0) break;
      candidate = next;
    }
    if (best == 3 && bestDistance > 4096) return {0, 0};
    return {best, bestDistance};
  }

  // The last code whose base is not above `value`.
  template <std::size_t N>
  static int codeOf(const std::array<std::uint16_t, N>& bases, int value) {
    // Needs ascending bases and a value not below the first. With bases 1, 2, 3, 4, 5, 7 the value
    // 6 gives index 4, whose base is 5.
    return static_cast<int>(std::upper_bound(bases.begin(), bases.end(), value) - bases.begin()) - 1;
  }

  static std::vector<int> huffman(std::vector<std::uint64_t> weights, int limit) {
    int used = static_cast<int>(std::count_if(weights.begin(), weights.end(), [](auto w) { return w != 0; }));
    // Gives the lowest unused symbols weight 1 until two are in use, so even a block without
    // matches gets a complete distance code: symbols 0 and 1, one bit each. The weights are a
    // copy, so the caller's counts stay as they were.
    for (std::size_t s = 0; s < weights.size() && used < 2; ++s) {
      if (weights[s] == 0) weights[s] = 1, ++used;
    }
    while (true) {
      std::vector<int> parent;
      std::vector<std::size_t> leafSymbol;
      // Ordered by weight, then node number: on a tie leaves precede joined nodes, and lower
      // symbols come first. Another tie rule could give other lengths and so other bytes.
      std::set<std::pair<std::uint64_t, int>> heap;
      for (std::size_t s = 0; s < weights.size(); ++s) {
        if (weights[s] == 0) continue;
        heap.insert({weights[s], static_cast<int>(parent.size())});
        parent.push_back(-1);
        leafSymbol.push_back(s);
      }
      while (heap.size() > 1) {
        const auto a = *heap.begin();
        heap.erase(heap.begin());
        const auto b = *heap.begin();
        heap.erase(heap.begin());
        const int joined = static_cast<int>(parent.size());
        parent.push_back(-1);
        parent[static_cast<std::size_t>(a.second)] = joined;
        parent[static_cast<std::size_t>(b.second)] = joined;
        heap.insert({a.first + b.first, joined});
      }
      std::vector<int> lengths(weights.size(), 0);
      int deepest = 0;
      for (std::size_t leaf = 0; leaf < leafSymbol.size(); ++leaf) {
        int depth = 0;
        for (int n = static_cast<int>(leaf); parent[static_cast<std::size_t>(n)] >= 0;
             n = parent[static_cast<std::size_t>(n)]) {
          ++depth;
        }
        lengths[leafSymbol[leaf]] = std::max(depth, 1);
        deepest = std::max(deepest, lengths[leafSymbol[leaf]]);
      }
      if (deepest <= limit) return lengths;
      for (auto& w : weights) {
        // Halving flattens the tree for the next try, and rounding up keeps used symbols in use: 5
        // becomes 3, 1 stays 1.
        if (w != 0) w = (w + 1) / 2;
      }
    }
  }

  // Canonical codes, by length and then by symbol, as plain (not reversed) numbers.
  static std::vector<int> canonical(const std::vector<int>& lengths) {
    std::array<int, 16> count{};
    for (const int l : lengths) {
      if (l != 0) ++count[static_cast<std::size_t>(l)];
    }
    std::array<int, 16> next{};
    int code = 0;
    for (std::size_t bits = 1; bits < 16; ++bits) {
      // Lengths {2, 1, 3, 3} give first codes 0, 2 and 6 for one, two and three bits, hence the
      // codes 10, 0, 110 and 111.
      code = (code + count[bits - 1]) << 1;
      next[bits] = code;
    }
    std::vector<int> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
      if (lengths[s] != 0) codes[s] = next[static_cast<std::size_t>(lengths[s])]++;
    }
    return codes;
  }

  void putBit(int bit, std::vector<std::uint8_t>& out) {
    // Bits fill a byte from its lowest upwards. A partial byte stays here between blocks, since a
    // block need not start on a byte boundary.
    accumulator_ |= static_cast<std::uint64_t>(bit) << bitCount_;
    if (++bitCount_ == 8) {
      out.push_back(static_cast<std::uint8_t>(accumulator_));
      accumulator_ = 0;
      bitCount_ = 0;
    }
  }
  void putField(std::uint64_t value, int bits, std::vector<std::uint8_t>& out) {
    for (int i = 0; i < bits; ++i) putBit(static_cast<int>(value >> i & 1), out);
  }
  // A Huffman code's first bit is its most significant.
  void putCode(int code, int length, std::vector<std::uint8_t>& out) {
    for (int i = length - 1; i >= 0; --i) putBit(code >> i & 1, out);
  }

  void writeBlock(bool final, std::vector<std::uint8_t>& out) {
    using namespace deflate;
    std::vector<std::uint64_t> literalFreq(286, 0);
    std::vector<std::uint64_t> distanceFreq(30, 0);
    for (const std::uint32_t symbol : pending_) {
      if ((symbol & 0x8000'0000u) == 0) {
        ++literalFreq[symbol];
      } else {
        ++literalFreq[static_cast<std::size_t>(257 + codeOf(kLengthBase, (symbol >> 16) & 0x7FFF))];
        ++distanceFreq[static_cast<std::size_t>(
            codeOf(kDistanceBase, static_cast<int>(symbol & 0xFFFF) + 1))];
      }
    }
    // The end-of-block symbol isn't in pending_, but it is written once and needs a code.
    ++literalFreq[256];
    const auto literalLengths = huffman(literalFreq, 15);
    const auto distanceLengths = huffman(distanceFreq, 15);
    int hlit = 286;
    while (hlit > 257 && literalLengths[static_cast<std::size_t>(hlit - 1)] == 0) --hlit;
    int hdist = 30;
    while (hdist > 1 && distanceLengths[static_cast<std::size_t>(hdist - 1)] == 0) --hdist;

    // Both length lists form one sequence, so a run may cross from the literal lengths into the
    // distance lengths.
    std::vector<int> sequence(literalLengths.begin(), literalLengths.begin() + hlit);
    sequence.insert(sequence.end(), distanceLengths.begin(), distanceLengths.begin() + hdist);
    std::vector<std::pair<int, int>> items;  // (code, extra value)
    for (std::size_t i = 0; i < sequence.size();) {
      const int v = sequence[i];
      std::size_t r = 1;
      while (i + r < sequence.size() && sequence[i + r] == v) ++r;
      if (v != 0 && r < 4) {
        items.push_back({v, 0});
        i += 1;
      } else if (v != 0) {
        // Code 16 repeats the previous length 3 to 6 times. Nine 8s become 8, a repeat of six,
        // then two plain 8s.
        const std::size_t repeat = std::min<std::size_t>(r - 1, 6);
        items.push_back({v, 0});
        items.push_back({16, static_cast<int>(repeat) - 3});
        i += 1 + repeat;
      } else if (r < 3) {
        items.push_back({0, 0});
        i += 1;
      } else if (r <= 10) {
        items.push_back({17, static_cast<int>(r) - 3});
        i += r;
      } else if (r <= 138) {
        items.push_back({18, static_cast<int>(r) - 11});
        i += r;
      } else {
        // 138 zeros are the most one item holds: 150 zeros become this item and a second code 18
        // with extra value 1, for the other 12.
        items.push_back({18, 127});
        i += 138;
      }
    }
    const auto extraOf = [](int code) { return code == 16 ? 2 : code == 17 ? 3 : code == 18 ? 7 : 0; };
    std::vector<std::uint64_t> itemFreq(19, 0);
    for (const auto& item : items) ++itemFreq[static_cast<std::size_t>(item.first)];
    const auto itemLengths = huffman(itemFreq, 7);
    int hclen = 19;
    while (hclen > 4 && itemLengths[kCodeLengthOrder[static_cast<std::size_t>(hclen - 1)]] == 0) --hclen;

    // The 17 bits are the final flag, the block type and the three counts: 1 + 2 + 5 + 5 + 4.
    std::uint64_t dynamicBits = 17 + 3 * static_cast<std::uint64_t>(hclen);
    for (const auto& item : items) {
      dynamicBits +=
          static_cast<std::uint64_t>(itemLengths[static_cast<std::size_t>(item.first)] + extraOf(item.first));
    }
    for (std::size_t s = 0; s < 286; ++s) {
      const int extra = s > 256 ? kLengthExtra[s - 257] : 0;
      dynamicBits += literalFreq[s] * static_cast<std::uint64_t>(literalLengths[s] + extra);
    }
    for (std::size_t s = 0; s < 30; ++s) {
      dynamicBits += distanceFreq[s] * static_cast<std::uint64_t>(distanceLengths[s] + kDistanceExtra[s]);
    }
    const auto n = static_cast<std::uint64_t>(position_ - blockStart_);
    // Each stored piece is charged 3 header bits, the worst case of 7 padding bits and 32 bits of
    // lengths. An empty block still counts as one piece.
    const std::uint64_t storedBits = 42 * std::max<std::uint64_t>(1, (n + 65534) / 65535) + 8 * n;

    if (dynamicBits < storedBits) {
      const auto literalCodes = canonical(literalLengths);
      const auto distanceCodes = canonical(distanceLengths);
      const auto itemCodes = canonical(itemLengths);
      putField(final ? 1 : 0, 1, out);
      putField(2, 2, out);
      putField(static_cast<std::uint64_t>(hlit - 257), 5, out);
      putField(static_cast<std::uint64_t>(hdist - 1), 5, out);
      putField(static_cast<std::uint64_t>(hclen - 4), 4, out);
      for (int i = 0; i < hclen; ++i) {
        putField(static_cast<std::uint64_t>(itemLengths[kCodeLengthOrder[static_cast<std::size_t>(i)]]), 3,
                 out);
      }
      for (const auto& [code, extra] : items) {
        putCode(itemCodes[static_cast<std::size_t>(code)], itemLengths[static_cast<std::size_t>(code)], out);
        putField(static_cast<std::uint64_t>(extra), extraOf(code), out);
      }
      for (const std::uint32_t symbol : pending_) {
        if ((symbol & 0x8000'0000u) == 0) {
          putCode(literalCodes[symbol], literalLengths[symbol], out);
          continue;
        }
        const int length = static_cast<int>(symbol >> 16 & 0x7FFF);
        const int distance = static_cast<int>(symbol & 0xFFFF) + 1;
        const auto lc = static_cast<std::size_t>(codeOf(kLengthBase, length));
        putCode(literalCodes[257 + lc], literalLengths[257 + lc], out);
        putField(static_cast<std::uint64_t>(length - kLengthBase[lc]), kLengthExtra[lc], out);
        const auto dc = static_cast<std::size_t>(codeOf(kDistanceBase, distance));
        putCode(distanceCodes[dc], distanceLengths[dc], out);
        putField(static_cast<std::uint64_t>(distance - kDistanceBase[dc]), kDistanceExtra[dc], out);
      }
      putCode(literalCodes[256], literalLengths[256], out);
    } else {
      int start = blockStart_;
      // Runs at least once, so an empty final block is still written. A block of 65,536 bytes
      // splits into 65,535 and 1, and just the last piece may carry the final flag.
      do {
        const int piece = std::min(position_ - start, 65535);
        putField(final && start + piece == position_ ? 1 : 0, 1, out);
        putField(0, 2, out);
        while (bitCount_ != 0) putBit(0, out);
        putField(static_cast<std::uint64_t>(piece), 16, out);
        putField(static_cast<std::uint64_t>(piece ^ 0xFFFF), 16, out);
        // Whole bytes can be appended directly because the padding and the two 16-bit fields leave
        // no partial byte.
        out.insert(out.end(), window_.begin() + start, window_.begin() + start + piece);
        start += piece;
      } while (start < position_);
    }
    // The chain tables are kept, so matches in the next block may reach back into this one.
    pending_.clear();
    blockStart_ = position_;
  }

  std::vector<std::uint8_t> window_ = std::vector<std::uint8_t>(kWindow, 0);
  // Between calls blockStart_ <= position_ <= fill_ <= kWindow holds: bytes before position_ are
  // already symbols, and those from blockStart_ belong to the open block.
  int fill_ = 0;
  int position_ = 0;
  int blockStart_ = 0;
  // Newest position for each hash, with -1 for none; links_ holds the next older one, indexed by
  // position modulo kHalf.
  std::vector<int> heads_ = std::vector<int>(32768, -1);
  std::vector<int> links_ = std::vector<int>(32768, -1);
  std::vector<std::uint32_t> pending_;
  std::uint64_t accumulator_ = 0;
  int bitCount_ = 0;
  bool finished_ = false;
};

}  // namespace qv::test

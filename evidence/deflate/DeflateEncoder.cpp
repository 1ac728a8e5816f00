#include "evidence/deflate/DeflateEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/CpuFeatures.h"
#include "evidence/deflate/HuffmanLengths.h"
#include "sources/inflateengine/DeflateTables.h"

namespace qv {
namespace {

using namespace deflate;

constexpr std::uint32_t kMatchFlag = 0x8000'0000u;
// A 3-byte match this far back costs more bits than its three literals.
constexpr int kFarShortMatch = 4096;
constexpr std::size_t kStoredPieceBytes = 65535;
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::size_t kLinksAhead = 4;
// A link slot for each position of the window's older half (DeflateEncoder::kHalfWindow).
constexpr std::size_t kLinkSlots = 32768;

// The four links kept for `position`, the next candidate in the lowest 16 bits.
std::uint64_t linksAt(const std::uint16_t* links, unsigned position) {
  std::uint64_t four = 0;
  std::memcpy(&four, links + (position & 0x7FFFu) * kLinksAhead, 8);
  return four;
}

constexpr std::array<std::uint8_t, 259> makeLengthCodes() {
  std::array<std::uint8_t, 259> codes{};
  for (int code = 0; code < 29; ++code) {
    const int first = kLengthBase[static_cast<std::size_t>(code)];
    const int last = code == 28 ? 258 : first + (1 << kLengthExtra[static_cast<std::size_t>(code)]) - 1;
    for (int length = first; length <= last && length <= 258; ++length) {
      codes[static_cast<std::size_t>(length)] = static_cast<std::uint8_t>(code);
    }
  }
  codes[258] = 28;  // 258 has its own code, not the last of 227-257's range
  return codes;
}
constexpr auto kLengthCode = makeLengthCodes();

// Four bytes as one word; the window holds eight beyond its end for these reads.
std::uint32_t wordAt(const std::uint8_t* bytes, int at) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes + at, 4);
  return word;
}

std::uint64_t wordAt64(const std::uint8_t* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, 8);
  return word;
}

// How many of the first `limit` bytes at `a` and `b` are equal: sixteen bytes a compare, then words.
// Log text repeats long runs (time stamps, class names), so most matches end well past the first word.
int equalBytes(const std::uint8_t* a, const std::uint8_t* b, int limit) {
  int length = 0;
#if defined(__SSE2__)
  for (; length + 16 <= limit; length += 16) {
    const __m128i blockA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + length));
    const __m128i blockB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + length));
    const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(blockA, blockB)));
    if (equal != 0xFFFFu) return length + std::countr_one(equal);
  }
#endif
  for (; length + 8 <= limit; length += 8) {
    std::uint64_t wordA = 0;
    std::uint64_t wordB = 0;
    std::memcpy(&wordA, a + length, 8);
    std::memcpy(&wordB, b + length, 8);
    if (wordA != wordB) return length + std::countr_zero(wordA ^ wordB) / 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

// The distance code of distances 1-256 by distance - 1, and of 257-32768 by (distance - 1) >> 7: every
// code past 15 spans a multiple of 128 distances, so the two halves are exact.
constexpr std::array<std::uint8_t, 512> makeDistanceCodes() {
  std::array<std::uint8_t, 512> codes{};
  for (int code = 0; code < kDistanceCodes; ++code) {
    const int first = kDistanceBase[static_cast<std::size_t>(code)];
    const int last = first + (1 << kDistanceExtra[static_cast<std::size_t>(code)]) - 1;
    for (int distance = first; distance <= last; ++distance) {
      const int index = distance <= 256 ? distance - 1 : 256 + ((distance - 1) >> 7);
      codes[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(code);
    }
  }
  return codes;
}
constexpr auto kDistanceCode = makeDistanceCodes();

int distanceCode(int distance) {
  const int index = distance <= 256 ? distance - 1 : 256 + ((distance - 1) >> 7);
  return kDistanceCode[static_cast<std::size_t>(index)];
}

struct RunItem {
  std::uint8_t code;
  std::uint8_t extra;
};

// The code lengths of both alphabets as one run-length coded sequence.
std::vector<RunItem> runLengthItems(std::span<const std::uint8_t> lengths) {
  std::vector<RunItem> items;
  std::size_t i = 0;
  while (i < lengths.size()) {
    const std::uint8_t value = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == value) ++run;
    if (value != 0) {
      items.push_back({value, 0});
      if (run < 4) {
        ++i;
        continue;
      }
      const std::size_t repeat = std::min<std::size_t>(run - 1, 6);
      items.push_back({16, static_cast<std::uint8_t>(repeat - 3)});
      i += 1 + repeat;
    } else if (run < 3) {
      items.push_back({0, 0});
      ++i;
    } else if (run <= 10) {
      items.push_back({17, static_cast<std::uint8_t>(run - 3)});
      i += run;
    } else {
      const std::size_t take = std::min<std::size_t>(run, 138);
      items.push_back({18, static_cast<std::uint8_t>(take - 11)});
      i += take;
    }
  }
  return items;
}

constexpr int runExtraBits(int code) {
  return code == 16 ? 2 : code == 17 ? 3 : code == 18 ? 7 : 0;
}

// A dynamic block's bits, written where its room was made at once: the block's estimate counts every
// bit it writes, and appending each word through the vector cost as much as coding the symbols.
class PlacedBits {
 public:
  PlacedBits(std::vector<std::uint8_t>& out, std::uint64_t pending, int pendingCount, std::uint64_t blockBits)
      : out_(out), bits_(pending), count_(pendingCount) {
    // Words of four whole bytes are stored: at most the pending bits and the block's, in bytes.
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>((blockBits + static_cast<std::uint64_t>(pendingCount)) / 8) +
               4);
    at_ = out.data() + start;
  }

  void put(std::uint64_t value, int count) {
    bits_ |= value << count_;
    count_ += count;
    if (count_ >= 32) {
      const auto word = static_cast<std::uint32_t>(bits_);
      at_[0] = static_cast<std::uint8_t>(word);
      at_[1] = static_cast<std::uint8_t>(word >> 8);
      at_[2] = static_cast<std::uint8_t>(word >> 16);
      at_[3] = static_cast<std::uint8_t>(word >> 24);
      at_ += 4;
      bits_ >>= 32;
      count_ -= 32;
    }
  }

  // The bits not yet stored go back to the encoder; the vector keeps the bytes stored.
  void finish(std::uint64_t& pending, int& pendingCount) {
    out_.resize(static_cast<std::size_t>(at_ - out_.data()));
    pending = bits_;
    pendingCount = count_;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint8_t* at_ = nullptr;
  std::uint64_t bits_;
  int count_;
};

// The hash of the three bytes at `position`: one word is read (the window holds bytes beyond its end)
// and its fourth byte dropped.
std::size_t hashOf(const std::uint8_t* window, int position) {
  const std::uint32_t word = wordAt(window, position);
  return ((word & 0xFFu) << 10 ^ (word >> 8 & 0xFFu) << 5 ^ (word >> 16 & 0xFFu)) & 0x7FFFu;
}

// The position's links are the previous one with its hash, then the first three of that one's.
void linkPosition(std::uint16_t* heads, std::uint16_t* links, int position, std::size_t hash) {
  const std::uint16_t previous = heads[hash];
  const std::uint64_t older = linksAt(links, previous);
  const std::uint64_t four = previous == kNone ? ~std::uint64_t{0} : older << 16 | previous;
  std::memcpy(&links[(static_cast<std::size_t>(position) & (kLinkSlots - 1)) * kLinksAhead], &four, 8);
  heads[hash] = static_cast<std::uint16_t>(position);
}

// The slide's rebase of each stored position: one in the half that moves out, and none, become none;
// the rest move down by the half. As 16-bit signed words, v + 0x8001 is above 0 exactly for the
// positions that stay, one more than their new value: max(v + 0x8001, 0) - 1 is the new value, or all
// one bits. Three operations a vector, where the compares and selects took six; every slide rebases
// 160K positions, and the encoder slides every 32 KiB of input.
std::uint16_t rebased(std::uint16_t value) {
  const auto shifted = static_cast<std::int16_t>(static_cast<std::uint16_t>(value + 0x8001u));
  return static_cast<std::uint16_t>(std::max<std::int16_t>(shifted, 0) - 1);
}

void rebaseLoop(std::uint16_t* values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) values[i] = rebased(values[i]);
}

#if defined(__x86_64__)
// The same loop, which the compiler makes vector code of at each width.
__attribute__((target("avx2"), flatten)) void rebaseAvx2(std::uint16_t* values, std::size_t count) {
  rebaseLoop(values, count);
}

__attribute__((target("avx512f,avx512bw"), flatten)) void rebaseAvx512(std::uint16_t* values,
                                                                       std::size_t count) {
  rebaseLoop(values, count);
}
#endif

void rebaseAll(std::uint16_t* values, std::size_t count) {
#if defined(__x86_64__)
  const VectorLevel level = vectorLevel();
  if (level == VectorLevel::Avx512) return rebaseAvx512(values, count);
  if (level == VectorLevel::Avx2) return rebaseAvx2(values, count);
#endif
  rebaseLoop(values, count);
}

}  // namespace

DeflateEncoder::DeflateEncoder()
    : window_(kWindowBytes + 8, 0),
      heads_(new std::uint16_t[kHashSize]),
      links_(new std::uint16_t[kLinksAhead * kHalfWindow]) {
  pending_.reserve(kBlockSymbols);
  reset();
}

void DeflateEncoder::reset() {
  std::memset(heads_.get(), 0xFF, sizeof(std::uint16_t) * kHashSize);
  std::memset(links_.get(), 0xFF, sizeof(std::uint16_t) * kLinksAhead * kHalfWindow);
  fill_ = 0;
  position_ = 0;
  blockStart_ = 0;
  pending_.clear();
  bits_ = 0;
  bitCount_ = 0;
  totalIn_ = 0;
  finished_ = false;
}

int DeflateEncoder::hashAt(int position) const {
  return static_cast<int>(hashOf(window_.data(), position));
}

void DeflateEncoder::insert(int position) {
  if (position + 2 >= fill_) return;
  link(position, hashAt(position));
}

void DeflateEncoder::link(int position, int hash) {
  linkPosition(heads_.get(), links_.get(), position, static_cast<std::size_t>(hash));
}

void DeflateEncoder::linkCovered(int from, int end) {
  // The tables in locals: through the members, each store to a table made the compiler load the tables'
  // addresses again for the next position.
  const std::uint8_t* window = window_.data();
  std::uint16_t* heads = heads_.get();
  std::uint16_t* links = links_.get();
  for (int covered = from; covered < end; ++covered)
    linkPosition(heads, links, covered, hashOf(window, covered));
}

void DeflateEncoder::feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
  if (finished_) return;
  while (!bytes.empty()) {
    if (fill_ == kWindowBytes) slide(out);
    const std::size_t take = std::min(bytes.size(), static_cast<std::size_t>(kWindowBytes - fill_));
    std::memcpy(window_.data() + fill_, bytes.data(), take);
    fill_ += static_cast<int>(take);
    totalIn_ += take;
    bytes = bytes.subspan(take);
    encodePositions(false, out);
  }
  flushWholeBytes(out);
}

void DeflateEncoder::finish(std::vector<std::uint8_t>& out) {
  if (finished_) return;
  encodePositions(true, out);
  writeBlock(true, out);
  alignToByte(out);
  finished_ = true;
}

void DeflateEncoder::slide(std::vector<std::uint8_t>& out) {
  if (position_ > blockStart_ || !pending_.empty()) writeBlock(false, out);
  std::memmove(window_.data(), window_.data() + kHalfWindow, kHalfWindow);
  fill_ -= kHalfWindow;
  position_ -= kHalfWindow;
  blockStart_ -= kHalfWindow;
  static_assert(kHalfWindow == 0x8000 && kNone == 0xFFFF, "rebased() moves positions down by 0x8000");
  rebaseAll(heads_.get(), kHashSize);
  rebaseAll(links_.get(), kLinksAhead * kHalfWindow);
}

void DeflateEncoder::encodePositions(bool final, std::vector<std::uint8_t>& out) {
  const int stop = final ? fill_ : fill_ - kMaxMatch;
  while (position_ < stop) {
    const auto [length, distance] = longestMatch(position_, std::min(kMaxMatch, fill_ - position_));
    if (length < kMinMatch) {
      pending_.push_back(window_[static_cast<std::size_t>(position_)]);
      insert(position_);
      ++position_;
    } else {
      pending_.push_back(kMatchFlag | (static_cast<std::uint32_t>(length) << 16) |
                         static_cast<std::uint32_t>(distance - 1));
      // Only positions with three bytes in the window are inserted (as insert() checks one by one).
      linkCovered(position_, std::min(position_ + length, fill_ - 2));
      position_ += length;
    }
    if (pending_.size() == kBlockSymbols) writeBlock(false, out);
  }
}

std::pair<int, int> DeflateEncoder::longestMatch(int position, int maxLength) const {
  if (maxLength < kMinMatch || position + 2 >= fill_) return {0, 0};
  const std::uint8_t* window = window_.data();
  const std::uint8_t* here = window + position;
  unsigned candidate = heads_[static_cast<std::size_t>(hashAt(position))];
  int bestLength = 0;
  int bestDistance = 0;
  // A candidate can beat the best only if it holds this position's bytes up to the best length (and
  // three at least): one word compares the first three, then up to the best, then the eight that end at
  // it. A candidate that passes but differs in between counts no further than the best, as it would.
  int checkAt = 0;
  std::uint64_t checkMask = 0xFF'FFFFu;
  std::uint64_t checkHere = wordAt64(here);
  // The candidates after this one, four at a time, and the four after those, read while these are
  // compared. None (0xFFFF) reads a slot of no use, never followed.
  std::uint64_t ahead = linksAt(links_.get(), candidate);
  std::uint64_t beyond = linksAt(links_.get(), static_cast<unsigned>(ahead >> 48));
  int left = kLinksAhead;
  for (int budget = maxChain_; budget > 0; --budget) {
    // None is past this position: its distance wraps, as 0 does, to above the farthest.
    const unsigned distance = static_cast<unsigned>(position) - candidate;
    if (distance - 1 >= static_cast<unsigned>(kMaxDistance)) break;
    const unsigned next = ahead & 0xFFFFu;
    if (next < candidate) __builtin_prefetch(window + next + checkAt);
    if (((wordAt64(window + candidate + checkAt) ^ checkHere) & checkMask) == 0) {
      const int length = equalBytes(here, window + candidate, maxLength);
      if (length > bestLength) {
        bestLength = length;
        bestDistance = static_cast<int>(distance);
        if (length >= niceLength_ || length >= maxLength) break;
        checkAt = std::max(length - 7, 0);
        checkMask = length >= 7 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (length + 1))) - 1;
        checkHere = wordAt64(here + checkAt);
      }
    }
    // A stale link, and none, are not below the candidate.
    if (next >= candidate) break;
    candidate = next;
    ahead >>= 16;
    if (--left == 0) {
      ahead = beyond;
      beyond = linksAt(links_.get(), static_cast<unsigned>(ahead >> 48));
      left = kLinksAhead;
    }
  }
  if (bestLength == kMinMatch && bestDistance > kFarShortMatch) return {0, 0};
  return {bestLength, bestDistance};
}

void DeflateEncoder::writeBlock(bool final, std::vector<std::uint8_t>& out) {
  std::array<std::uint32_t, kLiteralLengthCodes> literalFreq{};
  std::array<std::uint32_t, kDistanceCodes> distanceFreq{};
  literalFreq[kEndOfBlock] = 1;
  for (const std::uint32_t symbol : pending_) {
    if ((symbol & kMatchFlag) == 0) {
      ++literalFreq[symbol];
    } else {
      ++literalFreq[257 + kLengthCode[(symbol >> 16) & 0x7FFF]];
      ++distanceFreq[static_cast<std::size_t>(distanceCode(static_cast<int>(symbol & 0xFFFF) + 1))];
    }
  }
  std::array<std::uint8_t, kLiteralLengthCodes> literalLengths{};
  huffmanLengths(literalFreq, kMaxCodeBits, literalLengths);
  std::array<std::uint8_t, kDistanceCodes> distanceLengths{};
  huffmanLengths(distanceFreq, kMaxCodeBits, distanceLengths);

  int hlit = kLiteralLengthCodes;
  while (hlit > 257 && literalLengths[static_cast<std::size_t>(hlit - 1)] == 0) --hlit;
  int hdist = kDistanceCodes;
  while (hdist > 1 && distanceLengths[static_cast<std::size_t>(hdist - 1)] == 0) --hdist;
  // Runs may cross from the literal/length lengths into the distance lengths: one sequence.
  std::array<std::uint8_t, kLiteralLengthCodes + kDistanceCodes> lengths{};
  std::copy_n(literalLengths.begin(), hlit, lengths.begin());
  std::copy_n(distanceLengths.begin(), hdist, lengths.begin() + hlit);
  const auto items = runLengthItems(
      std::span(lengths).first(static_cast<std::size_t>(hlit) + static_cast<std::size_t>(hdist)));

  std::array<std::uint32_t, kCodeLengthCodes> runFreq{};
  for (const auto& item : items) ++runFreq[item.code];
  std::array<std::uint8_t, kCodeLengthCodes> runLengths{};
  huffmanLengths(runFreq, 7, runLengths);
  int hclen = kCodeLengthCodes;
  while (hclen > 4 && runLengths[kCodeLengthOrder[static_cast<std::size_t>(hclen - 1)]] == 0) --hclen;

  std::uint64_t dynamicBits = 17 + 3 * static_cast<std::uint64_t>(hclen);
  for (const auto& item : items) dynamicBits += runLengths[item.code] + runExtraBits(item.code);
  for (int symbol = 0; symbol < kLiteralLengthCodes; ++symbol) {
    const int extra = symbol > 256 ? kLengthExtra[static_cast<std::size_t>(symbol - 257)] : 0;
    dynamicBits += std::uint64_t{literalFreq[static_cast<std::size_t>(symbol)]} *
                   static_cast<std::uint64_t>(literalLengths[static_cast<std::size_t>(symbol)] + extra);
  }
  for (int symbol = 0; symbol < kDistanceCodes; ++symbol) {
    dynamicBits += std::uint64_t{distanceFreq[static_cast<std::size_t>(symbol)]} *
                   static_cast<std::uint64_t>(distanceLengths[static_cast<std::size_t>(symbol)] +
                                              kDistanceExtra[static_cast<std::size_t>(symbol)]);
  }
  const auto raw = static_cast<std::uint64_t>(position_ - blockStart_);
  const std::uint64_t storedBits =
      42 * std::max<std::uint64_t>(1, (raw + kStoredPieceBytes - 1) / kStoredPieceBytes) + 8 * raw;
  if (dynamicBits >= storedBits) {
    writeStored(final, out);
  } else {
    std::array<std::uint16_t, kLiteralLengthCodes> literalCodes{};
    canonicalCodes(literalLengths, literalCodes);
    std::array<std::uint16_t, kDistanceCodes> distanceCodes{};
    canonicalCodes(distanceLengths, distanceCodes);
    std::array<std::uint16_t, kCodeLengthCodes> runCodes{};
    canonicalCodes(runLengths, runCodes);

    PlacedBits block(out, bits_, bitCount_, dynamicBits);
    block.put(final ? 1 : 0, 1);
    block.put(2, 2);
    block.put(static_cast<std::uint64_t>(hlit - 257), 5);
    block.put(static_cast<std::uint64_t>(hdist - 1), 5);
    block.put(static_cast<std::uint64_t>(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i) block.put(runLengths[kCodeLengthOrder[static_cast<std::size_t>(i)]], 3);
    for (const auto& item : items) {
      block.put(runCodes[item.code], runLengths[item.code]);
      if (const int extra = runExtraBits(item.code); extra != 0) block.put(item.extra, extra);
    }
    for (const std::uint32_t symbol : pending_) {
      if ((symbol & kMatchFlag) == 0) {
        block.put(literalCodes[symbol], literalLengths[symbol]);
        continue;
      }
      const int length = static_cast<int>((symbol >> 16) & 0x7FFF);
      const int distance = static_cast<int>(symbol & 0xFFFF) + 1;
      const std::size_t lengthCode = kLengthCode[static_cast<std::size_t>(length)];
      block.put(literalCodes[257 + lengthCode], literalLengths[257 + lengthCode]);
      block.put(static_cast<std::uint64_t>(length - kLengthBase[lengthCode]), kLengthExtra[lengthCode]);
      const auto code = static_cast<std::size_t>(distanceCode(distance));
      block.put(distanceCodes[code], distanceLengths[code]);
      block.put(static_cast<std::uint64_t>(distance - kDistanceBase[code]), kDistanceExtra[code]);
    }
    block.put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
    block.finish(bits_, bitCount_);
  }
  pending_.clear();
  blockStart_ = position_;
}

void DeflateEncoder::writeStored(bool final, std::vector<std::uint8_t>& out) {
  int start = blockStart_;
  do {
    const int piece = std::min(position_ - start, static_cast<int>(kStoredPieceBytes));
    const bool last = start + piece == position_;
    putBits(final && last ? 1 : 0, 1, out);
    putBits(0, 2, out);
    alignToByte(out);
    putBits(static_cast<std::uint64_t>(piece), 16, out);
    putBits(static_cast<std::uint64_t>(piece ^ 0xFFFF), 16, out);
    flushWholeBytes(out);
    out.insert(out.end(), window_.begin() + start, window_.begin() + start + piece);
    start += piece;
  } while (start < position_);
}

void DeflateEncoder::putBits(std::uint64_t value, int count, std::vector<std::uint8_t>& out) {
  bits_ |= value << bitCount_;
  bitCount_ += count;
  if (bitCount_ >= 32) {
    const auto word = static_cast<std::uint32_t>(bits_);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                   static_cast<std::uint8_t>(word >> 16),
                                   static_cast<std::uint8_t>(word >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
    bits_ >>= 32;
    bitCount_ -= 32;
  }
}

void DeflateEncoder::flushWholeBytes(std::vector<std::uint8_t>& out) {
  while (bitCount_ >= 8) {
    out.push_back(static_cast<std::uint8_t>(bits_));
    bits_ >>= 8;
    bitCount_ -= 8;
  }
}

void DeflateEncoder::alignToByte(std::vector<std::uint8_t>& out) {
  flushWholeBytes(out);
  if (bitCount_ > 0) {
    out.push_back(static_cast<std::uint8_t>(bits_));
    bits_ = 0;
    bitCount_ = 0;
  }
}

std::vector<std::uint8_t> deflateBytes(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  out.reserve(bytes.size() / 2 + 64);
  DeflateEncoder encoder;
  encoder.feed(bytes, out);
  encoder.finish(out);
  return out;
}

}  // namespace qv

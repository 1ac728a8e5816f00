#include "sources/lines/LineBreaks.h"
#include "core/base/CpuFeatures.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>
#include <immintrin.h>

namespace qv::linebreaks {

namespace {

constexpr std::size_t kChunk = 64;

// Masks of one byte per bit (shift 1) or two bits per UTF-16 unit (shift 2).
inline std::uint64_t pairedCount(std::uint64_t lf, std::uint64_t cr, std::uint64_t& carry, int shift) {
  const std::uint64_t crlf = ((cr << shift) | carry) & lf;
  carry = cr >> (64 - shift);
  return static_cast<std::uint64_t>(__builtin_popcountll(lf)) + __builtin_popcountll(cr) -
         __builtin_popcountll(crlf);
}

struct Patterns {
  __m128i lf;
  __m128i cr;
};

Patterns patternsFor(UnitOrder order) {
  switch (order) {
    case UnitOrder::Byte:
      return {_mm_set1_epi8(0x0A), _mm_set1_epi8(0x0D)};
    case UnitOrder::Utf16Le:
      return {_mm_set1_epi16(0x000A), _mm_set1_epi16(0x000D)};
    case UnitOrder::Utf16Be:
      break;
  }
  return {_mm_set1_epi16(0x0A00), _mm_set1_epi16(0x0D00)};
}

inline __m128i equalUnits(__m128i v, __m128i pattern, UnitOrder order) {
  return order == UnitOrder::Byte ? _mm_cmpeq_epi8(v, pattern) : _mm_cmpeq_epi16(v, pattern);
}

inline std::uint64_t mask64(const std::uint8_t* p, __m128i pattern, UnitOrder order) {
  std::uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    mask |= static_cast<std::uint64_t>(
                static_cast<std::uint16_t>(_mm_movemask_epi8(equalUnits(v, pattern, order))))
            << (16 * k);
  }
  return mask;
}

std::uint64_t countChunksSse2(const std::uint8_t* data, std::size_t chunks, UnitOrder order,
                              std::uint64_t& carry) {
  const Patterns patterns = patternsFor(order);
  const int shift = static_cast<int>(unitBytes(order));
  std::uint64_t bits = 0;
  for (std::size_t c = 0; c < chunks; ++c) {
    const std::uint8_t* p = data + c * kChunk;
    bits += pairedCount(mask64(p, patterns.lf, order), mask64(p, patterns.cr, order), carry, shift);
  }
  return bits / static_cast<std::uint64_t>(shift);
}

// Chunks per block of the one-byte count: each chunk adds at most two to a byte lane, which holds 255.
constexpr std::size_t kBlockChunks = 127;
// Chunks counted exactly at the start of a count, to see whether the text has CRs.
constexpr std::size_t kLeadChunks = 4;

// The exact count of a run of chunks, CR LF pairs and all.
__attribute__((target("avx2,popcnt"))) std::uint64_t pairedByteChunksAvx2(const std::uint8_t* data,
                                                                          std::size_t chunks,
                                                                          std::uint64_t& carry) {
  const __m256i lf = _mm256_set1_epi8(0x0A);
  const __m256i cr = _mm256_set1_epi8(0x0D);
  std::uint64_t count = 0;
  // Kept in a register: through the reference it would be read and written back every chunk, as the
  // data's bytes may alias it.
  std::uint64_t pending = carry;
  for (const std::uint8_t *p = data, *end = data + chunks * kChunk; p != end; p += kChunk) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const std::uint64_t lfMask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lf))) |
                                 (static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                                      _mm256_movemask_epi8(_mm256_cmpeq_epi8(b, lf))))
                                  << 32);
    const std::uint64_t crMask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, cr))) |
                                 (static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                                      _mm256_movemask_epi8(_mm256_cmpeq_epi8(b, cr))))
                                  << 32);
    if (crMask == 0 && pending == 0) {
      count += static_cast<std::uint64_t>(_mm_popcnt_u64(lfMask));
    } else {
      count += pairedCount(lfMask, crMask, pending, 1);
    }
  }
  carry = pending;
  return count;
}

__attribute__((target("avx2"))) inline __m256i loadVector(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The LFs of a block summed in byte lanes, with whether any byte was a CR: without one, every LF is a
// line end, and the masks and bit counts of the exact count are not needed.
__attribute__((target("avx2"))) std::uint64_t lineFeedsOfBlockAvx2(const std::uint8_t* data,
                                                                   std::size_t chunks, bool& sawCr) {
  const __m256i lf = _mm256_set1_epi8(0x0A);
  const __m256i cr = _mm256_set1_epi8(0x0D);
  __m256i sums = _mm256_setzero_si256();
  __m256i crs = _mm256_setzero_si256();
  // A matching lane is all ones, minus one: subtracting it adds one. Two chunks a step halve the steps.
  std::size_t c = 0;
  for (; c + 2 <= chunks; c += 2) {
    const std::size_t at = c * kChunk;
    const __m256i v0 = loadVector(data + at), v1 = loadVector(data + at + 32),
                  v2 = loadVector(data + at + 64), v3 = loadVector(data + at + 96);
    const __m256i lfs =
        _mm256_add_epi8(_mm256_add_epi8(_mm256_cmpeq_epi8(v0, lf), _mm256_cmpeq_epi8(v1, lf)),
                        _mm256_add_epi8(_mm256_cmpeq_epi8(v2, lf), _mm256_cmpeq_epi8(v3, lf)));
    sums = _mm256_sub_epi8(sums, lfs);
    crs = _mm256_or_si256(
        crs, _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v0, cr), _mm256_cmpeq_epi8(v1, cr)),
                             _mm256_or_si256(_mm256_cmpeq_epi8(v2, cr), _mm256_cmpeq_epi8(v3, cr))));
  }
  if (c < chunks) {
    const __m256i v0 = loadVector(data + c * kChunk), v1 = loadVector(data + c * kChunk + 32);
    sums = _mm256_sub_epi8(_mm256_sub_epi8(sums, _mm256_cmpeq_epi8(v0, lf)), _mm256_cmpeq_epi8(v1, lf));
    crs = _mm256_or_si256(crs, _mm256_or_si256(_mm256_cmpeq_epi8(v0, cr), _mm256_cmpeq_epi8(v1, cr)));
  }
  sawCr = !_mm256_testz_si256(crs, crs);
  const __m256i wide = _mm256_sad_epu8(sums, _mm256_setzero_si256());
  const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
         static_cast<std::uint64_t>(_mm_extract_epi64(half, 1));
}

// The hot loop of indexing one-byte text and of counting the lines a byte search passes. Text whose lines
// end in LF alone is counted by sums in byte lanes. Once a CR is seen the rest is counted exactly, the
// block it was in again, as text with one CR mostly has CR LF throughout; the first chunks are counted
// exactly and looked at for one, so that CR LF text given a chunk at a time is not summed in vain first.
__attribute__((target("avx2,popcnt"))) std::uint64_t countByteChunksAvx2(const std::uint8_t* data,
                                                                         std::size_t chunks,
                                                                         std::uint64_t& carry) {
  std::size_t c = std::min(kLeadChunks, chunks);
  std::uint64_t count = pairedByteChunksAvx2(data, c, carry);
  bool sawCr = c > 0 && std::memchr(data, linebreaks::kCr, c * kChunk) != nullptr;
  while (c < chunks && !sawCr) {
    const std::size_t n = std::min(kBlockChunks, chunks - c);
    const std::uint64_t lineFeeds = lineFeedsOfBlockAvx2(data + c * kChunk, n, sawCr);
    if (sawCr) break;
    count += lineFeeds;
    c += n;
  }
  return count + pairedByteChunksAvx2(data + c * kChunk, chunks - c, carry);
}

// Line by line over one-byte text: 32 bytes a compare halves the steps over a line of a log.
__attribute__((target("avx2"))) std::size_t findByteTerminatorAvx2(const std::uint8_t* data, std::size_t n) {
  const __m256i lf = _mm256_set1_epi8(0x0A);
  const __m256i cr = _mm256_set1_epi8(0x0D);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const auto mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr))));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; i < n; ++i) {
    if (isTerminator(data[i])) return i;
  }
  return n;
}

}  // namespace

std::size_t findTerminator(const std::uint8_t* data, std::size_t n, UnitOrder order) {
  const std::size_t unit = unitBytes(order);
  n -= n % unit;
  if (order == UnitOrder::Byte && cpuHasAvx2()) return findByteTerminatorAvx2(data, n);
  const Patterns patterns = patternsFor(order);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(equalUnits(v, patterns.lf, order), equalUnits(v, patterns.cr, order)));
    // For UTF-16 both bits of a unit are set, so the lowest bit is the unit's first byte.
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
  for (; i < n; i += unit) {
    if (isTerminator(unitAt(data + i, order))) return i;
  }
  return n;
}

std::size_t findLastTerminator(const std::uint8_t* data, std::size_t n, UnitOrder order) {
  const std::size_t unit = unitBytes(order);
  n -= n % unit;
  const Patterns patterns = patternsFor(order);
  std::size_t i = n;
  for (; i >= 16; i -= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 16));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(equalUnits(v, patterns.lf, order), equalUnits(v, patterns.cr, order)));
    // For UTF-16 both bits of a unit are set, so the highest bit is the unit's last byte.
    if (mask != 0)
      return i - 16 + static_cast<std::size_t>(31 - __builtin_clz(static_cast<unsigned>(mask))) + 1 - unit;
  }
  while (i >= unit) {
    i -= unit;
    if (isTerminator(unitAt(data + i, order))) return i;
  }
  return n;
}

std::uint64_t countLineEnds(const std::uint8_t* data, std::size_t n, UnitOrder order, bool& lastWasCR) {
  const std::size_t unit = unitBytes(order);
  n -= n % unit;
  const std::size_t chunks = n / kChunk;
  std::uint64_t carry = lastWasCR ? (unit == 1 ? 1 : 3) : 0;
  std::uint64_t count = order == UnitOrder::Byte && cpuHasAvx2()
                            ? countByteChunksAvx2(data, chunks, carry)
                            : countChunksSse2(data, chunks, order, carry);
  lastWasCR = carry != 0;
  for (std::size_t i = chunks * kChunk; i < n; i += unit) {
    const char16_t u = unitAt(data + i, order);
    if (u == kLf) {
      count += lastWasCR ? 0 : 1;
    } else if (u == kCr) {
      ++count;
    }
    lastWasCR = u == kCr;
  }
  return count;
}

}  // namespace qv::linebreaks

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

// The line ends of a one-byte chunk: its LFs alone while no CR is in it or pending before it.
inline std::uint64_t byteChunkLineEnds(std::uint64_t lf, std::uint64_t cr, std::uint64_t& pending) {
  if (cr == 0 && pending == 0) return static_cast<std::uint64_t>(__builtin_popcountll(lf));
  return pairedCount(lf, cr, pending, 1);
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
  for (std::size_t k = 0; k < 4; ++k) {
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
    count += byteChunkLineEnds(lfMask, crMask, pending);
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
    _mm_prefetch(reinterpret_cast<const char*>(data + at + kPrefetchAheadBytes), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(data + at + kPrefetchAheadBytes + 64), _MM_HINT_T0);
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

// The hot loop of indexing one-byte text and of counting the lines a byte search passes, with the exact
// count and the line-feed sums of one vector width. Text whose lines end in LF alone is counted by sums in
// byte lanes. Once a CR is seen the rest is counted exactly, the block it was in again, as text with one CR
// mostly has CR LF throughout; the first chunks are counted exactly and looked at for one, so that CR LF
// text given a chunk at a time is not summed in vain first.
using PairedChunks = std::uint64_t (*)(const std::uint8_t*, std::size_t, std::uint64_t&);
using BlockLineFeeds = std::uint64_t (*)(const std::uint8_t*, std::size_t, bool&);

// A caller that counts one text in many pieces says in `textCr` whether it has shown a CR: the first
// chunks are then not counted exactly to find out, and a text with one is counted exactly at once.
std::uint64_t countByteChunks(const std::uint8_t* data, std::size_t chunks, std::uint64_t& carry,
                              PairedChunks paired, BlockLineFeeds lineFeedsOf, std::size_t blockChunks,
                              bool* textCr) {
  std::size_t c = 0;
  std::uint64_t count = 0;
  bool sawCr = false;
  if (textCr == nullptr) {
    c = std::min(kLeadChunks, chunks);
    count = paired(data, c, carry);
    sawCr = c > 0 && std::memchr(data, linebreaks::kCr, c * kChunk) != nullptr;
  } else {
    // A CR carried in may pair with an LF first: the sums would count that LF.
    sawCr = *textCr || carry != 0;
  }
  while (c < chunks && !sawCr) {
    const std::size_t n = std::min(blockChunks, chunks - c);
    const std::uint64_t lineFeeds = lineFeedsOf(data + c * kChunk, n, sawCr);
    if (sawCr) break;
    count += lineFeeds;
    c += n;
  }
  if (textCr != nullptr && sawCr) *textCr = true;
  return count + paired(data + c * kChunk, chunks - c, carry);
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

// As pairedByteChunksAvx2, a chunk in one compare per pattern straight into a mask.
__attribute__((target("avx512f,avx512bw,popcnt"))) std::uint64_t pairedByteChunksAvx512(
    const std::uint8_t* data, std::size_t chunks, std::uint64_t& carry) {
  const __m512i lf = _mm512_set1_epi8(0x0A);
  const __m512i cr = _mm512_set1_epi8(0x0D);
  std::uint64_t count = 0;
  std::uint64_t pending = carry;
  for (const std::uint8_t *p = data, *end = data + chunks * kChunk; p != end; p += kChunk) {
    const __m512i v = _mm512_loadu_si512(p);
    const std::uint64_t lfMask = _mm512_cmpeq_epi8_mask(v, lf);
    const std::uint64_t crMask = _mm512_cmpeq_epi8_mask(v, cr);
    count += byteChunkLineEnds(lfMask, crMask, pending);
  }
  carry = pending;
  return count;
}

// Chunks per block of the 512-bit sums: two accumulators, each chunk adds at most one to a lane of one.
constexpr std::size_t kBlockChunks512 = 254;

// As lineFeedsOfBlockAvx2: LFs added in byte lanes under their compare's mask, CRs only looked for.
__attribute__((target("avx512f,avx512bw,popcnt"))) std::uint64_t lineFeedsOfBlockAvx512(
    const std::uint8_t* data, std::size_t chunks, bool& sawCr) {
  const __m512i lf = _mm512_set1_epi8(0x0A);
  const __m512i cr = _mm512_set1_epi8(0x0D);
  const __m512i one = _mm512_set1_epi8(1);
  __m512i even = _mm512_setzero_si512();
  __m512i odd = _mm512_setzero_si512();
  __mmask64 crs = 0;
  std::size_t c = 0;
  for (; c + 2 <= chunks; c += 2) {
    _mm_prefetch(reinterpret_cast<const char*>(data + c * kChunk + kPrefetchAheadBytes), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(data + c * kChunk + kPrefetchAheadBytes + 64), _MM_HINT_T0);
    const __m512i v0 = _mm512_loadu_si512(data + c * kChunk);
    const __m512i v1 = _mm512_loadu_si512(data + c * kChunk + kChunk);
    even = _mm512_mask_add_epi8(even, _mm512_cmpeq_epi8_mask(v0, lf), even, one);
    odd = _mm512_mask_add_epi8(odd, _mm512_cmpeq_epi8_mask(v1, lf), odd, one);
    crs |= _mm512_cmpeq_epi8_mask(v0, cr) | _mm512_cmpeq_epi8_mask(v1, cr);
  }
  if (c < chunks) {
    const __m512i v0 = _mm512_loadu_si512(data + c * kChunk);
    even = _mm512_mask_add_epi8(even, _mm512_cmpeq_epi8_mask(v0, lf), even, one);
    crs |= _mm512_cmpeq_epi8_mask(v0, cr);
  }
  sawCr = crs != 0;
  // Summed through memory once a block: GCC 12 warns of its own undefined lanes in the reduce intrinsic.
  alignas(64) std::uint64_t sums[8];
  _mm512_store_si512(sums, _mm512_sad_epu8(_mm512_add_epi8(even, odd), _mm512_setzero_si512()));
  std::uint64_t total = 0;
  for (const std::uint64_t sum : sums) total += sum;
  return total;
}

// 64 bytes a compare, and the last short step as a masked load, which reads no byte past `n`.
__attribute__((target("avx512f,avx512bw,popcnt"))) std::size_t findByteTerminatorAvx512(
    const std::uint8_t* data, std::size_t n) {
  const __m512i lf = _mm512_set1_epi8(0x0A);
  const __m512i cr = _mm512_set1_epi8(0x0D);
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(data + i);
    const std::uint64_t mask = _mm512_cmpeq_epi8_mask(v, lf) | _mm512_cmpeq_epi8_mask(v, cr);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctzll(mask));
  }
  if (i == n) return n;
  const __mmask64 inside = (std::uint64_t{1} << (n - i)) - 1;
  const __m512i v = _mm512_maskz_loadu_epi8(inside, data + i);
  const std::uint64_t mask =
      _mm512_mask_cmpeq_epi8_mask(inside, v, lf) | _mm512_mask_cmpeq_epi8_mask(inside, v, cr);
  return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctzll(mask)) : n;
}

// Backwards, 64 bytes a compare: the last line end before a hit lies mostly within a line's length, one
// or two steps back. The first short step is a masked load, which reads no byte before `data`.
__attribute__((target("avx512f,avx512bw,popcnt"))) std::size_t findLastByteTerminatorAvx512(
    const std::uint8_t* data, std::size_t n) {
  const __m512i lf = _mm512_set1_epi8(0x0A);
  const __m512i cr = _mm512_set1_epi8(0x0D);
  std::size_t i = n;
  for (; i >= 64; i -= 64) {
    const __m512i v = _mm512_loadu_si512(data + i - 64);
    const std::uint64_t mask = _mm512_cmpeq_epi8_mask(v, lf) | _mm512_cmpeq_epi8_mask(v, cr);
    if (mask != 0) return i - 64 + static_cast<std::size_t>(63 - __builtin_clzll(mask));
  }
  if (i == 0) return n;
  const __mmask64 inside = (std::uint64_t{1} << i) - 1;
  const __m512i v = _mm512_maskz_loadu_epi8(inside, data);
  const std::uint64_t mask =
      _mm512_mask_cmpeq_epi8_mask(inside, v, lf) | _mm512_mask_cmpeq_epi8_mask(inside, v, cr);
  return mask != 0 ? static_cast<std::size_t>(63 - __builtin_clzll(mask)) : n;
}

// Backwards 32 bytes a compare; the bytes short of one step are left to the caller.
__attribute__((target("avx2"))) std::size_t findLastByteTerminatorAvx2(const std::uint8_t* data,
                                                                       std::size_t& n) {
  const __m256i lf = _mm256_set1_epi8(0x0A);
  const __m256i cr = _mm256_set1_epi8(0x0D);
  for (; n >= 32; n -= 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + n - 32));
    const auto mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr))));
    if (mask != 0) return n - 32 + static_cast<std::size_t>(31 - __builtin_clz(mask));
  }
  return ~std::size_t{0};
}

}  // namespace

std::size_t findTerminator(const std::uint8_t* data, std::size_t n, UnitOrder order) {
  const std::size_t unit = unitBytes(order);
  n -= n % unit;
  if (order == UnitOrder::Byte) {
    const VectorLevel level = vectorLevel();
    if (level == VectorLevel::Avx512) return findByteTerminatorAvx512(data, n);
    if (level == VectorLevel::Avx2) return findByteTerminatorAvx2(data, n);
  }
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
  std::size_t i = n;
  if (order == UnitOrder::Byte) {
    const VectorLevel level = vectorLevel();
    if (level == VectorLevel::Avx512) return findLastByteTerminatorAvx512(data, n);
    if (level == VectorLevel::Avx2) {
      if (const std::size_t found = findLastByteTerminatorAvx2(data, i); found != ~std::size_t{0})
        return found;
    }
  }
  const Patterns patterns = patternsFor(order);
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

namespace {

// The line-end bits of the last chunk's units not counted yet (see countUnits).
inline std::uint64_t tailBits(const std::uint8_t* last, std::uint64_t fresh, std::uint64_t& pending,
                              UnitOrder order) {
  const Patterns patterns = patternsFor(order);
  return pairedCount(mask64(last, patterns.lf, order) & fresh, mask64(last, patterns.cr, order) & fresh,
                     pending, static_cast<int>(unitBytes(order)));
}

// The same with the processor's bit count, which every processor with AVX2 has: without it the count
// is a library call.
__attribute__((target("popcnt"))) std::uint64_t tailBitsPopcnt(const std::uint8_t* last, std::uint64_t fresh,
                                                               std::uint64_t& pending, UnitOrder order) {
  return tailBits(last, fresh, pending, order);
}

std::uint64_t countUnits(const std::uint8_t* data, std::size_t n, UnitOrder order, bool& lastWasCR,
                         bool* textCr) {
  const std::size_t unit = unitBytes(order);
  n -= n % unit;
  const std::size_t chunks = n / kChunk;
  std::uint64_t carry = lastWasCR ? (unit == 1 ? 1 : 3) : 0;
  const VectorLevel level = order == UnitOrder::Byte ? vectorLevel() : VectorLevel::Sse2;
  std::uint64_t count =
      level == VectorLevel::Avx512 ? countByteChunks(data, chunks, carry, pairedByteChunksAvx512,
                                                     lineFeedsOfBlockAvx512, kBlockChunks512, textCr)
      : level == VectorLevel::Avx2 ? countByteChunks(data, chunks, carry, pairedByteChunksAvx2,
                                                     lineFeedsOfBlockAvx2, kBlockChunks, textCr)
                                   : countChunksSse2(data, chunks, order, carry);
  // The units short of a whole chunk: the chunk ending at `n`, its bytes counted already masked off, the
  // CR carried in placed before its first new unit. A hit in the bytes of a search cuts a count there,
  // and a unit at a time that tail cost more than the vectors before it.
  if (const std::size_t rest = n - chunks * kChunk; rest > 0 && n >= kChunk) {
    const std::uint8_t* last = data + n - kChunk;
    const std::uint64_t fresh = ~std::uint64_t{0} << (kChunk - rest);
    std::uint64_t pending = carry << (kChunk - rest);
    const std::uint64_t bits = vectorLevel() >= VectorLevel::Avx2
                                   ? tailBitsPopcnt(last, fresh, pending, order)
                                   : tailBits(last, fresh, pending, order);
    count += bits / unit;
    lastWasCR = pending != 0;
    return count;
  }
  lastWasCR = carry != 0;
  return count + walkLineEnds(data + chunks * kChunk, n - chunks * kChunk, order, lastWasCR);
}

}  // namespace

std::uint64_t countLineEnds(const std::uint8_t* data, std::size_t n, UnitOrder order, bool& lastWasCR) {
  return countUnits(data, n, order, lastWasCR, nullptr);
}

std::uint64_t countLineEnds(const std::uint8_t* data, std::size_t n, UnitOrder order, bool& lastWasCR,
                            bool& textCr) {
  return countUnits(data, n, order, lastWasCR, &textCr);
}

}  // namespace qv::linebreaks

#include "search/filescan/LineRun.h"
#include "core/base/CpuFeatures.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>

namespace qv::scan {

namespace {

constexpr std::size_t kLineRunChunk = 64;

// Each level's chunk masks: bit i set when byte i of the 64 at `at` is a CR or an LF. Each also gathers
// whether any chunk it made held a CR, without a branch, for the blocks taken whole.
struct EndsSse2 {
  __m128i crs = _mm_setzero_si128();

  [[gnu::always_inline]] std::uint64_t operator()(const std::uint8_t* at) {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      const __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
      crs = _mm_or_si128(crs, cr);
      mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                  _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), cr))))
              << (16 * part);
    }
    return mask;
  }
  [[gnu::always_inline]] bool takeCrs() {
    const bool any = _mm_movemask_epi8(crs) != 0;
    crs = _mm_setzero_si128();
    return any;
  }
};

struct EndsAvx2 {
  __m256i crs{};

  __attribute__((target("avx2"))) std::uint64_t operator()(const std::uint8_t* at) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    const __m256i lowCr = _mm256_cmpeq_epi8(low, _mm256_set1_epi8('\r'));
    const __m256i highCr = _mm256_cmpeq_epi8(high, _mm256_set1_epi8('\r'));
    crs = _mm256_or_si256(crs, _mm256_or_si256(lowCr, highCr));
    const auto lowEnds = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(low, _mm256_set1_epi8('\n')), lowCr)));
    const auto highEnds = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(high, _mm256_set1_epi8('\n')), highCr)));
    return lowEnds | (static_cast<std::uint64_t>(highEnds) << 32);
  }
  __attribute__((target("avx2"))) bool takeCrs() {
    const bool any = !_mm256_testz_si256(crs, crs);
    crs = _mm256_setzero_si256();
    return any;
  }
};

struct EndsAvx512 {
  std::uint64_t crs = 0;

  __attribute__((target("avx512f,avx512bw"))) std::uint64_t operator()(const std::uint8_t* at) {
    const __m512i v = _mm512_loadu_si512(at);
    const std::uint64_t cr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r'));
    crs |= cr;
    return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')) | cr;
  }
  [[gnu::always_inline]] bool takeCrs() {
    const bool any = crs != 0;
    crs = 0;
    return any;
  }
};

}  // namespace

namespace {

// The walk's counts, kept apart from the returned run: the run's fields in memory were stored again at
// every line, since the bytes read may alias them.
struct Walk {
  std::size_t bytes = 0;
  std::uint64_t lines = 0;
  std::uint64_t cost = 0;

  LineRun run() const { return {bytes, lines, cost}; }
};

// Takes the lines whose ends `mask` marks in the chunk at `chunk`; false when the walk ends there.
[[gnu::always_inline]] inline bool takeLineEnds(std::uint64_t mask, std::size_t chunk,
                                                const std::uint8_t* data, std::size_t size,
                                                const LineRunLimits& limits, Walk& run) {
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t end = chunk + static_cast<std::size_t>(__builtin_ctzll(mask));
    if (end < run.bytes) continue;                          // the LF of a CR LF
    if (end - run.bytes > limits.maxContent) return false;  // a line the limit cuts
    std::size_t next = end + 1;
    if (data[end] == '\r') {
      if (next >= size) return false;
      if (data[next] == '\n') ++next;
    }
    run.cost += std::max<std::uint64_t>(next - run.bytes, limits.minCost);
    run.bytes = next;
    ++run.lines;
    if (run.cost >= limits.budget) return false;
  }
  // No end within the limit's reach of the line's start: the line is cut, and left alone.
  const std::size_t scanned = chunk + kLineRunChunk;
  return run.bytes >= scanned || scanned - run.bytes <= limits.maxContent;
}

// The bytes after the last whole chunk, one at a time.
void takeTail(std::size_t chunk, std::size_t searched, const std::uint8_t* data, std::size_t size,
              const LineRunLimits& limits, Walk& run) {
  if (chunk >= searched) return;
  std::uint64_t mask = 0;
  for (std::size_t i = chunk; i < searched; ++i) {
    if (data[i] == '\n' || data[i] == '\r') mask |= std::uint64_t{1} << (i - chunk);
  }
  takeLineEnds(mask, chunk, data, size, limits, run);
}

// Chunks taken a block at a time where no line of the block but its first is shorter than a chunk: large
// blocks, then small ones for the end of a walk, which stops at the next line that may hold the literals.
constexpr std::size_t kLargeBlockChunks = 16;
constexpr std::size_t kSmallBlockChunks = 4;

// The lines of the block at `block` counted in one pass over its masks, which it leaves in `ends`: a line
// a chunk at a time was a branch for whether the chunk ends a line, which lines of two or three chunks
// make a coin toss. With LFs alone and no line but the first shorter than a chunk, each of the others
// costs its length (the least cost is at most a chunk) and fits the limit (it is shorter than the block),
// so their costs sum to the distance from the first end to the last. A CR, a short line, a block without
// an end, a first line the limit cuts and a walk that would stop inside the block are left to
// takeLineEnds; false then.
template <std::size_t Chunks, class Ends>
inline bool takeBlock(const std::uint8_t* data, std::size_t block, const LineRunLimits& limits, Ends& endsOf,
                      std::uint64_t (&ends)[Chunks], Walk& run) {
  std::uint64_t lines = 0;
  std::uint64_t shorts = 0;
  std::uint64_t previous = 0;
  for (std::size_t i = 0; i < Chunks; ++i) {
    const std::uint64_t mask = endsOf(data + block + i * kLineRunChunk);
    ends[i] = mask;
    lines += static_cast<std::uint64_t>(__builtin_popcountll(mask));
    // Two ends in one chunk, or an end of the chunk before above this one's first: a line under a chunk.
    shorts |= (mask & (mask - 1)) | (previous & ~(mask ^ (mask - 1)));
    previous = mask;
  }
  if (endsOf.takeCrs() || shorts != 0 || lines == 0 || run.bytes > block) return false;
  std::size_t first = 0;
  while (ends[first] == 0) ++first;
  std::size_t last = Chunks - 1;
  while (ends[last] == 0) --last;
  const std::size_t firstEnd =
      block + first * kLineRunChunk + static_cast<std::size_t>(__builtin_ctzll(ends[first]));
  const std::size_t lastEnd =
      block + last * kLineRunChunk + 63 - static_cast<std::size_t>(__builtin_clzll(ends[last]));
  if (firstEnd - run.bytes > limits.maxContent) return false;
  const std::uint64_t cost =
      run.cost + std::max<std::uint64_t>(firstEnd + 1 - run.bytes, limits.minCost) + (lastEnd - firstEnd);
  if (cost >= limits.budget) return false;
  run.cost = cost;
  run.bytes = lastEnd + 1;
  run.lines += lines;
  return true;
}

// Blocks of `Chunks` from `chunk` while they lie before `searched`; false when the walk ended in one.
template <std::size_t Chunks, class Ends>
[[gnu::always_inline]] inline bool takeBlocks(const std::uint8_t* data, std::size_t size,
                                              std::size_t searched, const LineRunLimits& limits, Ends& endsOf,
                                              std::size_t& chunk, Walk& run) {
  constexpr std::size_t kBytes = Chunks * kLineRunChunk;
  if (limits.minCost > kLineRunChunk || limits.maxContent < kBytes) return true;
  std::uint64_t ends[Chunks];
  for (; chunk + kBytes <= searched; chunk += kBytes) {
    if (takeBlock(data, chunk, limits, endsOf, ends, run)) continue;
    for (std::size_t i = 0; i < Chunks; ++i)
      if (!takeLineEnds(ends[i], chunk + i * kLineRunChunk, data, size, limits, run)) return false;
  }
  return true;
}

// The walk over whole blocks, then whole chunks, then the tail. Each vector level's walk below is
// flattened, so that its mask step is inlined: a call for every 64 bytes was a third of the walk's time.
template <class Ends>
LineRun walkLineEnds(const std::uint8_t* data, std::size_t size, std::size_t searched,
                     const LineRunLimits& limits, Ends& endsOf) {
  Walk run;
  std::size_t chunk = 0;
  if (!takeBlocks<kLargeBlockChunks>(data, size, searched, limits, endsOf, chunk, run) ||
      !takeBlocks<kSmallBlockChunks>(data, size, searched, limits, endsOf, chunk, run))
    return run.run();
  for (; chunk + kLineRunChunk <= searched; chunk += kLineRunChunk)
    if (!takeLineEnds(endsOf(data + chunk), chunk, data, size, limits, run)) return run.run();
  takeTail(chunk, searched, data, size, limits, run);
  return run.run();
}

[[gnu::flatten]] LineRun walkSse2(const std::uint8_t* data, std::size_t size, std::size_t searched,
                                  const LineRunLimits& limits) {
  EndsSse2 ends;
  return walkLineEnds(data, size, searched, limits, ends);
}

// The processors of these levels count bits in one instruction (see cpuVectorLevel).
__attribute__((target("avx2,popcnt"), flatten)) LineRun walkAvx2(const std::uint8_t* data, std::size_t size,
                                                                 std::size_t searched,
                                                                 const LineRunLimits& limits) {
  EndsAvx2 ends;
  return walkLineEnds(data, size, searched, limits, ends);
}

__attribute__((target("avx512f,avx512bw,popcnt"), flatten)) LineRun walkAvx512(const std::uint8_t* data,
                                                                               std::size_t size,
                                                                               std::size_t searched,
                                                                               const LineRunLimits& limits) {
  EndsAvx512 ends;
  return walkLineEnds(data, size, searched, limits, ends);
}

}  // namespace

LineRun wholeLinesBefore(const std::uint8_t* data, std::size_t size, const LineRunLimits& limits) {
  if (limits.budget == 0) return {};
  // A taken line's terminator lies before `limits.before`; a CR needs the byte after it as well.
  const std::size_t searched = std::min(size, limits.before);
  // Every CR and LF in turn, 64 bytes at a time: the first at or after a line's start ends it.
  switch (vectorLevel()) {
    case VectorLevel::Avx512:
      return walkAvx512(data, size, searched, limits);
    case VectorLevel::Avx2:
      return walkAvx2(data, size, searched, limits);
    default:
      return walkSse2(data, size, searched, limits);
  }
}

}  // namespace qv::scan

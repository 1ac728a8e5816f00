#include "search/filescan/LineRun.h"
#include "core/base/CpuFeatures.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>

namespace qv::scan {

namespace {

constexpr std::size_t kLineRunChunk = 64;

// Bit i set when byte i of the 64 at `at` is a CR or an LF.
[[gnu::always_inline]] inline std::uint64_t terminatorMaskSse2(const std::uint8_t* at) {
  std::uint64_t mask = 0;
  for (int part = 0; part < 4; ++part)
    mask |= static_cast<std::uint64_t>(terminatorBits16(at + 16 * part)) << (16 * part);
  return mask;
}

__attribute__((target("avx2"))) std::uint64_t terminatorMaskAvx2(const std::uint8_t* at) {
  const std::uint32_t low = terminatorBits32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
  const std::uint32_t high = terminatorBits32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)));
  return low | (static_cast<std::uint64_t>(high) << 32);
}

__attribute__((target("avx512f,avx512bw"))) std::uint64_t terminatorMaskAvx512(const std::uint8_t* at) {
  const __m512i v = _mm512_loadu_si512(at);
  return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n')) |
         _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r'));
}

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

// The walk over whole chunks, then the tail. Each vector level's walk below is flattened, so that its
// mask step is inlined: a call for every 64 bytes was a third of the walk's time.
template <class MaskOf>
LineRun walkLineEnds(const std::uint8_t* data, std::size_t size, std::size_t searched,
                     const LineRunLimits& limits, MaskOf maskOf) {
  Walk run;
  std::size_t chunk = 0;
  for (; chunk + kLineRunChunk <= searched; chunk += kLineRunChunk)
    if (!takeLineEnds(maskOf(data + chunk), chunk, data, size, limits, run)) return run.run();
  takeTail(chunk, searched, data, size, limits, run);
  return run.run();
}

[[gnu::flatten]] LineRun walkSse2(const std::uint8_t* data, std::size_t size, std::size_t searched,
                                  const LineRunLimits& limits) {
  return walkLineEnds(data, size, searched, limits,
                      [](const std::uint8_t* at) { return terminatorMaskSse2(at); });
}

__attribute__((target("avx2"), flatten)) LineRun walkAvx2(const std::uint8_t* data, std::size_t size,
                                                          std::size_t searched, const LineRunLimits& limits) {
  return walkLineEnds(data, size, searched, limits,
                      [](const std::uint8_t* at) { return terminatorMaskAvx2(at); });
}

__attribute__((target("avx512f,avx512bw"), flatten)) LineRun walkAvx512(const std::uint8_t* data,
                                                                        std::size_t size,
                                                                        std::size_t searched,
                                                                        const LineRunLimits& limits) {
  return walkLineEnds(data, size, searched, limits,
                      [](const std::uint8_t* at) { return terminatorMaskAvx512(at); });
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

#include "search/filescan/LineRun.h"
#include "core/base/CpuFeatures.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>

namespace qv::scan {

namespace {

constexpr std::size_t kLineRunChunk = 64;

// Bit i set when byte i of the 64 at `at` is a CR or an LF.
std::uint64_t terminatorMaskSse2(const std::uint8_t* at) {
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

LineRun wholeLinesBefore(const std::uint8_t* data, std::size_t size, const LineRunLimits& limits) {
  LineRun run;
  if (limits.budget == 0) return run;
  // A taken line's terminator lies before `limits.before`; a CR needs the byte after it as well.
  const std::size_t searched = std::min(size, limits.before);
  const VectorLevel level = vectorLevel();
  // Every CR and LF in turn, 64 bytes at a time: the first at or after a line's start ends it.
  for (std::size_t chunk = 0; chunk < searched; chunk += kLineRunChunk) {
    std::uint64_t mask = 0;
    if (chunk + kLineRunChunk <= searched) {
      mask = level == VectorLevel::Avx512 ? terminatorMaskAvx512(data + chunk)
             : level == VectorLevel::Avx2 ? terminatorMaskAvx2(data + chunk)
                                          : terminatorMaskSse2(data + chunk);
    } else {
      for (std::size_t i = chunk; i < searched; ++i) {
        if (data[i] == '\n' || data[i] == '\r') mask |= std::uint64_t{1} << (i - chunk);
      }
    }
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t end = chunk + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (end < run.bytes) continue;                        // the LF of a CR LF
      if (end - run.bytes > limits.maxContent) return run;  // a line the limit cuts
      std::size_t next = end + 1;
      if (data[end] == '\r') {
        if (next >= size) return run;
        if (data[next] == '\n') ++next;
      }
      run.cost += std::max<std::uint64_t>(next - run.bytes, limits.minCost);
      run.bytes = next;
      ++run.lines;
      if (run.cost >= limits.budget) return run;
    }
    // No end within the limit's reach of the line's start: the line is cut, and left alone.
    const std::size_t scanned = chunk + kLineRunChunk;
    if (run.bytes < scanned && scanned - run.bytes > limits.maxContent) return run;
  }
  return run;
}

}  // namespace qv::scan

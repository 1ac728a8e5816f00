#pragma once
// A run of whole lines at the start of a byte range, walked by their ends alone, for the sequential path
// to count lines that a byte filter rules out without looking at them one at a time.

#include <emmintrin.h>
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace qv::scan {

struct LineRun {
  std::size_t bytes = 0;    // the lines' bytes, terminators included
  std::uint64_t lines = 0;  // how many
  std::uint64_t cost = 0;   // the budget they take: each line's length, at least the least cost
};

struct LineRunLimits {
  std::size_t before = 0;      // a line is taken only when its content ends before this offset
  std::size_t maxContent = 0;  // nor when its content is longer (the line limit: it would be cut)
  std::uint64_t minCost = 0;   // the least cost of a line
  std::uint64_t budget = 0;    // the walk ends with the line that spends it
};

// Bit i set when byte i of the 16 at `at` is a CR or an LF: the step of every line-end search over bytes.
inline std::uint32_t terminatorBits16(const std::uint8_t* at) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))));
}

// The same for 32 bytes already loaded.
__attribute__((target("avx2"))) inline std::uint32_t terminatorBits32(__m256i v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
      _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')))));
}

// The first CR or LF of `n` bytes, or `n`: the line-by-line readers ask it for every line, so it is read
// here 32 bytes at a time without a call.
inline std::size_t findByteTerminator(const std::uint8_t* data, std::size_t n) {
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const std::uint32_t mask = terminatorBits16(data + i) | (terminatorBits16(data + i + 16) << 16);
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; i + 16 <= n; i += 16) {
    if (const std::uint32_t mask = terminatorBits16(data + i); mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  for (; i < n; ++i) {
    if (data[i] == '\n' || data[i] == '\r') return i;
  }
  return n;
}

// The lines from the start of `data` that end within the `size` bytes, as the sequential reader frames
// them (LF, CR or CR LF; a CR at the last byte waits for the next one), while each meets the limits.
LineRun wholeLinesBefore(const std::uint8_t* data, std::size_t size, const LineRunLimits& limits);

}  // namespace qv::scan

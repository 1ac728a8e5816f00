#include "search/filescan/LineMasks.h"

#include <emmintrin.h>
#include <immintrin.h>

namespace qv::scan {

namespace {

struct BlockMasks {
  std::uint64_t ends = 0;
  std::uint64_t high = 0;
};

BlockMasks blockMasksSse2(const std::uint8_t* at) {
  BlockMasks masks;
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    const auto ends = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
    masks.ends |= static_cast<std::uint64_t>(ends) << (16 * part);
    masks.high |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v))) << (16 * part);
  }
  return masks;
}

__attribute__((target("avx2"))) BlockMasks blockMasksAvx2(const std::uint8_t* at) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
  const auto lowEnds = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(low, lf), _mm256_cmpeq_epi8(low, cr))));
  const auto highEnds = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(high, lf), _mm256_cmpeq_epi8(high, cr))));
  BlockMasks masks;
  masks.ends = lowEnds | (static_cast<std::uint64_t>(highEnds) << 32);
  masks.high = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32);
  return masks;
}

bool lineMasksHaveAvx2() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

}  // namespace

void LineMasks::reset(const std::uint8_t* data, std::size_t size) {
  data_ = data;
  size_ = size;
  base_ = ~std::size_t{0};
}

void LineMasks::load(std::size_t base) {
  base_ = base;
  if (base + kBlock <= size_) {
    const BlockMasks masks =
        lineMasksHaveAvx2() ? blockMasksAvx2(data_ + base) : blockMasksSse2(data_ + base);
    ends_ = masks.ends;
    high_ = masks.high;
    return;
  }
  // The last block, short of 64 bytes: nothing is read past the size.
  ends_ = 0;
  high_ = 0;
  for (std::size_t i = base; i < size_; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i - base);
    if (data_[i] == '\n' || data_[i] == '\r') ends_ |= bit;
    if (data_[i] >= 0x80) high_ |= bit;
  }
}

std::size_t LineMasks::nextTerminator(std::size_t from, std::size_t limit, bool& ascii) {
  ascii = true;
  std::size_t base = from & ~(kBlock - 1);
  // The bits before `from` in its block belong to earlier lines.
  std::uint64_t after = ~std::uint64_t{0} << (from - base);
  for (; base < limit; base += kBlock) {
    if (base != base_) load(base);
    const std::uint64_t ends = ends_ & after;
    if (ends != 0) {
      const std::size_t end = base + static_cast<std::size_t>(__builtin_ctzll(ends));
      if (end >= limit) return limit;
      if ((high_ & after & ((std::uint64_t{1} << (end - base)) - 1)) != 0) ascii = false;
      return end;
    }
    if ((high_ & after) != 0) ascii = false;
    after = ~std::uint64_t{0};
  }
  return limit;
}

}  // namespace qv::scan

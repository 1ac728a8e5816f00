#include "search/filescan/LineMasks.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>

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

__attribute__((target("avx2"))) inline BlockMasks blockMasksAvx2(const std::uint8_t* at) {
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

__attribute__((target("avx2"))) void makeBlockMasksAvx2(const std::uint8_t* at, std::size_t blocks,
                                                        std::uint64_t* ends, std::uint64_t* high) {
  for (std::size_t i = 0; i < blocks; ++i) {
    const BlockMasks masks = blockMasksAvx2(at + 64 * i);
    ends[i] = masks.ends;
    high[i] = masks.high;
  }
}

bool lineMasksHaveAvx2() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

}  // namespace

void LineMasks::load(std::size_t block) {
  first_ = block;
  const std::size_t blocks = (size_ + kBlock - 1) / kBlock;
  end_ = std::min(blocks, block + kBlocksMade);
  const std::size_t whole = std::min(end_, size_ / kBlock);
  if (whole > first_) {
    if (lineMasksHaveAvx2()) {
      makeBlockMasksAvx2(data_ + first_ * kBlock, whole - first_, ends_, high_);
    } else {
      for (std::size_t i = first_; i < whole; ++i) {
        const BlockMasks masks = blockMasksSse2(data_ + i * kBlock);
        ends_[i - first_] = masks.ends;
        high_[i - first_] = masks.high;
      }
    }
  }
  // The last block, short of 64 bytes: nothing is read past the size.
  for (std::size_t i = std::max(whole, first_); i < end_; ++i) {
    std::uint64_t ends = 0;
    std::uint64_t high = 0;
    for (std::size_t at = i * kBlock; at < size_; ++at) {
      const std::uint64_t bit = std::uint64_t{1} << (at - i * kBlock);
      if (data_[at] == '\n' || data_[at] == '\r') ends |= bit;
      if (data_[at] >= 0x80) high |= bit;
    }
    ends_[i - first_] = ends;
    high_[i - first_] = high;
  }
}

}  // namespace qv::scan

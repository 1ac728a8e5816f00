#include "search/filescan/LineMasks.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>

#include "core/base/CpuFeatures.h"
#include "search/filescan/LineRun.h"

namespace qv::scan {

namespace {

struct BlockMasks {
  std::uint64_t ends = 0;
  std::uint64_t high = 0;
};

BlockMasks blockMasksSse2(const std::uint8_t* at) {
  BlockMasks masks;
  for (std::size_t part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
    masks.ends |= static_cast<std::uint64_t>(terminatorBits16(at + 16 * part)) << (16 * part);
    masks.high |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v))) << (16 * part);
  }
  return masks;
}

// The CR and LF bytes of 32 as one shuffle and one compare: the table gives LF and CR at their low
// nibbles and 0xFF, which no byte below 0x80 equals, at the others; a byte from 0x80 up shuffles to 0.
__attribute__((target("avx2"))) inline std::uint32_t terminatorBitsAvx2(__m256i v) {
  const __m256i table =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1,  //
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, '\n', -1, -1, '\r', -1, -1);
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v)));
}

__attribute__((target("avx2"))) inline __m256i loadAvx2(const std::uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The line ends of every block, and the bytes above 0x7F only where the blocks hold one: most text is
// ASCII, and its sign bits, gathered into one register as the ends are made, rule them all out at once.
// The masks' moves to general registers bound this loop, and the high bytes' would be half of them.
__attribute__((target("avx2"))) void makeBlockMasksAvx2(const std::uint8_t* at, std::size_t blocks,
                                                        std::uint64_t* ends, std::uint64_t* high) {
  __m256i signs = _mm256_setzero_si256();
  for (std::size_t i = 0; i < blocks; ++i) {
    const __m256i low = loadAvx2(at + 64 * i);
    const __m256i upper = loadAvx2(at + 64 * i + 32);
    ends[i] = terminatorBitsAvx2(low) | (static_cast<std::uint64_t>(terminatorBitsAvx2(upper)) << 32);
    signs = _mm256_or_si256(signs, _mm256_or_si256(low, upper));
  }
  if (_mm256_movemask_epi8(signs) == 0) {
    std::fill_n(high, blocks, std::uint64_t{0});
    return;
  }
  for (std::size_t i = 0; i < blocks; ++i) {
    high[i] = static_cast<std::uint32_t>(_mm256_movemask_epi8(loadAvx2(at + 64 * i))) |
              (static_cast<std::uint64_t>(
                   static_cast<std::uint32_t>(_mm256_movemask_epi8(loadAvx2(at + 64 * i + 32))))
               << 32);
  }
}

// One load per block: the compares and the sign bits go straight into masks.
__attribute__((target("avx512f,avx512bw"))) void makeBlockMasksAvx512(const std::uint8_t* at,
                                                                      std::size_t blocks, std::uint64_t* ends,
                                                                      std::uint64_t* high) {
  const __m512i lf = _mm512_set1_epi8('\n');
  const __m512i cr = _mm512_set1_epi8('\r');
  for (std::size_t i = 0; i < blocks; ++i) {
    const __m512i v = _mm512_loadu_si512(at + 64 * i);
    ends[i] = _mm512_cmpeq_epi8_mask(v, lf) | _mm512_cmpeq_epi8_mask(v, cr);
    high[i] = _mm512_movepi8_mask(v);
  }
}

}  // namespace

void LineMasks::load(std::size_t block) {
  first_ = block;
  const std::size_t blocks = (size_ + kBlock - 1) / kBlock;
  end_ = std::min(blocks, block + kBlocksMade);
  const std::size_t whole = std::min(end_, size_ / kBlock);
  if (whole > first_) {
    const VectorLevel level = vectorLevel();
    if (level == VectorLevel::Avx512) {
      makeBlockMasksAvx512(data_ + first_ * kBlock, whole - first_, ends_, high_);
    } else if (level == VectorLevel::Avx2) {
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

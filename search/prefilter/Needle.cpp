#include "search/prefilter/Needle.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

#include "search/matchers/AsciiCommonness.h"

namespace qv {

namespace {

constexpr std::size_t kNeedleNarrowLanes = 16;
constexpr std::size_t kNeedleWideLanes = 32;

// Bit i set when the byte at `at` + i is `wanted` or, ignoring case, its upper-case form.
unsigned probeMask(const std::uint8_t* at, std::uint8_t wanted, bool ignoreCase) {
  const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i hits = _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(wanted)));
  if (ignoreCase && upperAsciiLetter(wanted) != wanted) {
    hits =
        _mm_or_si128(hits, _mm_cmpeq_epi8(lanes, _mm_set1_epi8(static_cast<char>(upperAsciiLetter(wanted)))));
  }
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// A probe byte as the wide loop compares it: the byte and the form it also accepts (the same byte when
// case matters or it is no letter).
struct NeedleWideProbe {
  std::uint8_t lower;
  std::uint8_t upper;
};

NeedleWideProbe needleWideProbeOf(std::uint8_t wanted, bool ignoreCase) {
  return {wanted, ignoreCase ? upperAsciiLetter(wanted) : wanted};
}

// From `at` on, 32 candidate starts at a time while both probe loads stay inside the range: the first
// batch where some start agrees with both probes (the same test as probeMask) gives its mask and leaves
// `at` at the batch; 0 when none does, with `at` where the narrow loop goes on.
__attribute__((target("avx2"))) std::uint32_t nextWideCandidates(const std::uint8_t* data, std::size_t size,
                                                                 std::size_t& at, std::size_t probe1,
                                                                 NeedleWideProbe byte1, std::size_t probe2,
                                                                 NeedleWideProbe byte2) {
  const __m256i lower1 = _mm256_set1_epi8(static_cast<char>(byte1.lower));
  const __m256i upper1 = _mm256_set1_epi8(static_cast<char>(byte1.upper));
  const __m256i lower2 = _mm256_set1_epi8(static_cast<char>(byte2.lower));
  const __m256i upper2 = _mm256_set1_epi8(static_cast<char>(byte2.upper));
  // Probe bytes without a second form (case matters, or no letter) need one compare each.
  if (byte1.lower == byte1.upper && byte2.lower == byte2.upper) {
    for (; at + probe2 + kNeedleWideLanes <= size; at += kNeedleWideLanes) {
      const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + probe1));
      const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + probe2));
      const __m256i hits =
          _mm256_and_si256(_mm256_cmpeq_epi8(first, lower1), _mm256_cmpeq_epi8(second, lower2));
      const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
      if (mask != 0) return mask;
    }
    return 0;
  }
  for (; at + probe2 + kNeedleWideLanes <= size; at += kNeedleWideLanes) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + probe1));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + probe2));
    const __m256i hits1 = _mm256_or_si256(_mm256_cmpeq_epi8(first, lower1), _mm256_cmpeq_epi8(first, upper1));
    const __m256i hits2 =
        _mm256_or_si256(_mm256_cmpeq_epi8(second, lower2), _mm256_cmpeq_epi8(second, upper2));
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(hits1, hits2)));
    if (mask != 0) return mask;
  }
  return 0;
}

bool needleHasAvx2() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

}  // namespace

Needle::Needle(std::span<const std::uint8_t> bytes, bool ignoreCase)
    : bytes_(bytes.begin(), bytes.end()), ignoreCase_(ignoreCase) {
  if (ignoreCase_) {
    for (std::uint8_t& b : bytes_) b = lowerAsciiLetter(b);
  }
  const NeedleAnchors anchors = chooseNeedleAnchors(std::span<const std::uint8_t>(bytes_));
  probe1_ = anchors.first;
  probe2_ = anchors.second;
}

bool Needle::verify(const std::uint8_t* at) const {
  if (!ignoreCase_) return std::memcmp(at, bytes_.data(), bytes_.size()) == 0;
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (lowerAsciiLetter(at[i]) != bytes_[i]) return false;
  }
  return true;
}

bool Needle::probesAgree(const std::uint8_t* at) const {
  auto agrees = [&](std::size_t probe) {
    return (ignoreCase_ ? lowerAsciiLetter(at[probe]) : at[probe]) == bytes_[probe];
  };
  return agrees(probe1_) && agrees(probe2_);
}

std::optional<std::size_t> Needle::find(std::span<const std::uint8_t> bytes, std::size_t from) const {
  const std::size_t length = bytes_.size();
  if (length == 0 || bytes.size() < length || from > bytes.size() - length) return std::nullopt;
  const std::uint8_t* data = bytes.data();
  if (length == 1 && !ignoreCase_) {
    const void* hit = std::memchr(data + from, bytes_[0], bytes.size() - from);
    if (!hit) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
  }
  const std::size_t lastStart = bytes.size() - length;
  std::size_t at = from;
  // Both probe loads of a batch must lie inside the range.
  if (needleHasAvx2()) {
    const NeedleWideProbe byte1 = needleWideProbeOf(bytes_[probe1_], ignoreCase_);
    const NeedleWideProbe byte2 = needleWideProbeOf(bytes_[probe2_], ignoreCase_);
    for (;;) {
      std::uint32_t candidates = nextWideCandidates(data, bytes.size(), at, probe1_, byte1, probe2_, byte2);
      if (candidates == 0) break;
      while (candidates != 0) {
        const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(candidates));
        candidates &= candidates - 1;
        if (candidate > lastStart) return std::nullopt;
        if (verify(data + candidate)) return candidate;
      }
      at += kNeedleWideLanes;
    }
  }
  for (; at + probe2_ + kNeedleNarrowLanes <= bytes.size(); at += kNeedleNarrowLanes) {
    unsigned candidates = probeMask(data + at + probe1_, bytes_[probe1_], ignoreCase_) &
                          probeMask(data + at + probe2_, bytes_[probe2_], ignoreCase_);
    while (candidates != 0) {
      const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(candidates));
      candidates &= candidates - 1;
      if (candidate > lastStart) return std::nullopt;
      if (verify(data + candidate)) return candidate;
    }
  }
  for (; at <= lastStart; ++at) {
    if (probesAgree(data + at) && verify(data + at)) return at;
  }
  return std::nullopt;
}

}  // namespace qv

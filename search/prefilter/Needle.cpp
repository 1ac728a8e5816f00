#include "search/prefilter/Needle.h"

#include <emmintrin.h>

#include <cstring>

#include "search/matchers/AsciiCommonness.h"

namespace qv {

namespace {

constexpr std::size_t kLanes = 16;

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
  for (; at + probe2_ + kLanes <= bytes.size(); at += kLanes) {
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
    if (verify(data + at)) return at;
  }
  return std::nullopt;
}

}  // namespace qv

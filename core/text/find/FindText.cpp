#include "core/text/find/FindText.h"
#include "core/base/CpuFeatures.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

constexpr std::size_t kLanes = 8;

// The first place from `pos` whose bit pair is set in a byte mask of candidates and where `part` starts.
inline std::size_t matchAmong(std::u16string_view text, std::u16string_view part, std::size_t pos,
                              std::uint32_t mask) {
  for (; mask != 0; mask &= mask - 1) {
    const std::size_t at = pos + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
    if (text.substr(at, part.size()) == part) return at;
    mask &= mask - 1;  // each unit sets two bits
  }
  return std::u16string_view::npos;
}

#if defined(__x86_64__)
constexpr std::size_t kWideLanes = 16;
// A text this long pays for the call and the wider steps: format detection looks for markers in a whole
// 64 KiB head and in each of its sampled lines, most of them longer than this.
constexpr std::size_t kWideFrom = 64;

// Places are candidates where the first and the last unit agree, sixteen at a time. Gives the match, or
// npos with `pos` where the narrower loop is to go on.
__attribute__((target("avx2"))) std::size_t findTextAvx2(std::u16string_view text, std::u16string_view part,
                                                         std::size_t& pos) {
  const std::size_t last = part.size() - 1;
  const __m256i first = _mm256_set1_epi16(static_cast<short>(part.front()));
  const __m256i ending = _mm256_set1_epi16(static_cast<short>(part.back()));
  for (; pos + last + kWideLanes <= text.size(); pos += kWideLanes) {
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + pos));
    const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + pos + last));
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi16(head, first), _mm256_cmpeq_epi16(tail, ending))));
    if (const std::size_t at = matchAmong(text, part, pos, mask); at != std::u16string_view::npos) return at;
  }
  return std::u16string_view::npos;
}

#endif

}  // namespace

std::size_t findUnit(std::u16string_view text, char16_t unit, std::size_t from) {
  std::size_t pos = from;
  if (pos >= text.size()) return std::u16string_view::npos;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; pos + kLanes <= text.size(); pos += kLanes) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; pos < text.size(); ++pos) {
    if (text[pos] == unit) return pos;
  }
  return std::u16string_view::npos;
}

std::size_t findUnitAmong(std::u16string_view text, char16_t a, char16_t b, char16_t c, std::size_t from) {
  std::size_t pos = from;
  if (pos >= text.size()) return std::u16string_view::npos;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi16(static_cast<short>(a));
  const __m128i second = _mm_set1_epi16(static_cast<short>(b));
  const __m128i third = _mm_set1_epi16(static_cast<short>(c));
  for (; pos + kLanes <= text.size(); pos += kLanes) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, first), _mm_cmpeq_epi16(units, second)),
                     _mm_cmpeq_epi16(units, third));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; pos < text.size(); ++pos) {
    if (text[pos] == a || text[pos] == b || text[pos] == c) return pos;
  }
  return std::u16string_view::npos;
}

UnitsSeen unitsSeen(std::u16string_view text, char16_t a, char16_t b) {
  UnitsSeen seen;
  std::size_t pos = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi16(static_cast<short>(a));
  const __m128i second = _mm_set1_epi16(static_cast<short>(b));
  for (; pos + kLanes <= text.size() && !(seen.first && seen.second); pos += kLanes) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    seen.first = seen.first || _mm_movemask_epi8(_mm_cmpeq_epi16(units, first)) != 0;
    seen.second = seen.second || _mm_movemask_epi8(_mm_cmpeq_epi16(units, second)) != 0;
  }
#endif
  for (; pos < text.size() && !(seen.first && seen.second); ++pos) {
    seen.first = seen.first || text[pos] == a;
    seen.second = seen.second || text[pos] == b;
  }
  return seen;
}

std::size_t findText(std::u16string_view text, std::u16string_view part, std::size_t from) {
  if (part.size() < 2 || from > text.size() || text.size() - from < part.size()) {
    return part.size() == 1 ? findUnit(text, part.front(), from) : text.find(part, from);
  }
  std::size_t pos = from;
#if defined(__x86_64__)
  if (text.size() - from >= kWideFrom && cpuHasAvx2()) {
    if (const std::size_t at = findTextAvx2(text, part, pos); at != std::u16string_view::npos) return at;
  }
#endif
#if defined(__SSE2__)
  // Only places whose first and last units both agree are compared in full.
  const std::size_t last = part.size() - 1;
  const __m128i first = _mm_set1_epi16(static_cast<short>(part.front()));
  const __m128i ending = _mm_set1_epi16(static_cast<short>(part.back()));
  // Places pos .. pos + 7 are candidates; their last units reach pos + last + 7.
  for (; pos + last + kLanes <= text.size(); pos += kLanes) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos + last));
    const auto mask = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(head, first), _mm_cmpeq_epi16(tail, ending))));
    if (const std::size_t at = matchAmong(text, part, pos, mask); at != std::u16string_view::npos) return at;
  }
#endif
  return text.find(part, pos);
}

}  // namespace qv

#pragma once
// The first of a few UTF-16 units in a text, eight units at a time where the CPU compares them at once
// (32 or 16 where it has AVX-512 or AVX2): the secret tests look for their marks in every line a package
// keeps, several times a line.

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>

#include "core/base/CpuFeatures.h"
#endif

namespace qv {

#if defined(__x86_64__)
namespace detail {

// The first of `units` at or after `at` (below the text's size), the last block read with its end
// masked off: the text's size when none is.
template <std::size_t N>
__attribute__((target("avx512f,avx512bw"))) std::size_t firstOfUnitsAvx512(
    std::u16string_view text, std::size_t at, const std::array<char16_t, N>& units) {
  for (; at < text.size(); at += 32) {
    const std::size_t left = text.size() - at;
    const __mmask32 inText = left >= 32 ? ~__mmask32{0} : (__mmask32{1} << left) - 1;
    const __m512i block = _mm512_maskz_loadu_epi16(inText, text.data() + at);
    __mmask32 any = 0;
    for (const char16_t unit : units)
      any |= _mm512_cmpeq_epi16_mask(block, _mm512_set1_epi16(static_cast<short>(unit)));
    if (const __mmask32 found = any & inText; found != 0)
      return at + static_cast<std::size_t>(std::countr_zero(found));
  }
  return text.size();
}

// The first of `units` in the whole blocks of sixteen from `at`; else where those blocks end, for the
// narrower search to go on from.
template <std::size_t N>
__attribute__((target("avx2"))) std::size_t firstOfUnitsAvx2(std::u16string_view text, std::size_t at,
                                                             const std::array<char16_t, N>& units) {
  for (; at + 16 <= text.size(); at += 16) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at));
    __m256i any = _mm256_setzero_si256();
    for (const char16_t unit : units)
      any = _mm256_or_si256(any, _mm256_cmpeq_epi16(block, _mm256_set1_epi16(static_cast<short>(unit))));
    if (const int mask = _mm256_movemask_epi8(any); mask != 0)
      return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask))) / 2;
  }
  return at;
}

}  // namespace detail
#endif

// The first unit at or after `at` that is one of `units`; the text's size when none is.
template <std::size_t N>
std::size_t firstOfUnits(std::u16string_view text, std::size_t at, const std::array<char16_t, N>& units) {
#if defined(__x86_64__)
  if (at < text.size() && text.size() - at >= 16) {
    const VectorLevel level = vectorLevel();
    if (level == VectorLevel::Avx512) return detail::firstOfUnitsAvx512(text, at, units);
    // A unit found here is found again at once below.
    if (level == VectorLevel::Avx2) at = detail::firstOfUnitsAvx2(text, at, units);
  }
#endif
#if defined(__SSE2__)
  for (; at + 8 <= text.size(); at += 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    __m128i any = _mm_setzero_si128();
    for (const char16_t unit : units)
      any = _mm_or_si128(any, _mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(unit))));
    if (const int mask = _mm_movemask_epi8(any); mask != 0)
      return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask))) / 2;
  }
#endif
  for (; at < text.size(); ++at)
    for (const char16_t unit : units)
      if (text[at] == unit) return at;
  return text.size();
}

// The first place at or after `at` of `word` (not empty), found by its first unit as above; npos when
// there is none. For words looked for in every line, where the standard search goes unit by unit.
inline std::size_t firstOfText(std::u16string_view text, std::size_t at, std::u16string_view word) {
  const std::array<char16_t, 1> first = {word.front()};
  for (at = firstOfUnits(text, at, first); at < text.size(); at = firstOfUnits(text, at + 1, first))
    if (text.substr(at).starts_with(word)) return at;
  return std::u16string_view::npos;
}

}  // namespace qv

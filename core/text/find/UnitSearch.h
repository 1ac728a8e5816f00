#pragma once
// The first of a few UTF-16 units in a text, eight units at a time where the CPU compares them at once:
// the secret tests look for their marks in every line a package keeps.

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

// The first unit at or after `at` that is one of `units`; the text's size when none is.
template <std::size_t N>
std::size_t firstOfUnits(std::u16string_view text, std::size_t at, const std::array<char16_t, N>& units) {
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

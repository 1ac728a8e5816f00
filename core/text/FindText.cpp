/*
 * Searches UTF-16 text for a unit or a string, eight places at a time where SSE2 is available and
 * with a plain search for the rest. Results are unit indexes counted from the start of `text`, not
 * from `from`, and npos means no match.
 */
#include "core/text/FindText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr std::size_t kLanes = 8;

}  // namespace

std::size_t findUnit(std::u16string_view text, char16_t unit, std::size_t from) {
  std::size_t pos = from;
  if (pos >= text.size()) return std::u16string_view::npos;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (; pos + kLanes <= text.size(); pos += kLanes) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted)));
    // The byte mask has two bits per unit: a hit in unit 3 sets bits 6 and 7, and 6 / 2 gives 3.
    if (mask != 0) return pos + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
  }
#endif
  for (; pos < text.size(); ++pos) {
    if (text[pos] == unit) return pos;
  }
  return std::u16string_view::npos;
}

std::size_t findText(std::u16string_view text, std::u16string_view part, std::size_t from) {
  // The test of `from` comes before the subtraction, which would wrap around for a start beyond
  // the end.
  if (part.size() < 2 || from > text.size() || text.size() - from < part.size()) {
    return part.size() == 1 ? findUnit(text, part.front(), from) : text.find(part, from);
  }
  std::size_t pos = from;
#if defined(__SSE2__)
  // Only places whose first and last units both agree are compared in full.
  const std::size_t last = part.size() - 1;
  const __m128i first = _mm_set1_epi16(static_cast<short>(part.front()));
  const __m128i ending = _mm_set1_epi16(static_cast<short>(part.back()));
  // Places pos .. pos + 7 are candidates; their last units reach pos + last + 7.
  for (; pos + last + kLanes <= text.size(); pos += kLanes) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos + last));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(head, first), _mm_cmpeq_epi16(tail, ending))));
    while (mask != 0) {
      const std::size_t at = pos + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
      if (text.substr(at, part.size()) == part) return at;
      mask &= mask - 1;
      mask &= mask - 1;  // each unit sets two bits of the byte mask
    }
  }
#endif
  // Covers the places the blocks could not: with 20 units, a part of 3 and a start of 0, blocks
  // begin at 0 and 8, and this search begins at 16.
  return text.find(part, pos);
}

}  // namespace qv

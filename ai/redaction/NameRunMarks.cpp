#include "ai/redaction/NameRunMarks.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ai/redaction/SecretNames.h"

namespace qv {

namespace {

// What the units of one word of 64 are, a bit each.
struct UnitBits {
  std::uint64_t name = 0;
  std::uint64_t follow = 0;  // may open a separator at once: = : " ' \ tab, or a unit outside ASCII
  std::uint64_t space = 0;
  std::uint64_t dash = 0;
};

void markUnit(char16_t c, std::size_t bit, UnitBits& bits) {
  const std::uint64_t one = std::uint64_t{1} << bit;
  if (isNameUnit(c)) bits.name |= one;
  // Outside ASCII stand the other blanks and the full-width separators: such a unit is always read.
  if (c >= 0x80 || c == u'=' || c == u':' || c == u'"' || c == u'\'' || c == u'\\' || c == u'\t')
    bits.follow |= one;
  if (c == u' ') bits.space |= one;
  if (c == u'-') bits.dash |= one;
}

#if defined(__SSE2__)
unsigned laneBits(__m128i lanes) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(lanes, _mm_setzero_si128())));
}

// Eight units at `at` into `bits` from bit `shift`.
void markEight(const char16_t* at, unsigned shift, UnitBits& bits) {
  const auto within = [](__m128i units, char16_t low, char16_t high) {
    return _mm_and_si128(_mm_cmpgt_epi16(units, _mm_set1_epi16(static_cast<short>(low - 1))),
                         _mm_cmpgt_epi16(_mm_set1_epi16(static_cast<short>(high + 1)), units));
  };
  const auto is = [](__m128i units, char16_t unit) {
    return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(unit)));
  };
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(-0x80)), _mm_setzero_si128());
  // ASCII letters are the units whose lower case form is a lower case letter.
  const __m128i letter = within(_mm_or_si128(units, _mm_set1_epi16(0x20)), u'a', u'z');
  const __m128i dash = is(units, u'-');
  const __m128i name = _mm_or_si128(_mm_or_si128(letter, within(units, u'0', u'9')),
                                    _mm_or_si128(is(units, u'_'), _mm_or_si128(dash, is(units, u'.'))));
  std::uint64_t found = laneBits(_mm_and_si128(name, ascii));
  const unsigned asciiLanes = laneBits(ascii);
  // The lanes outside ASCII are asked one by one.
  for (unsigned other = ~asciiLanes & 0xFFu; other != 0; other &= other - 1) {
    const auto lane = static_cast<unsigned>(std::countr_zero(other));
    if (isNameUnitBeyondAscii(at[lane])) found |= std::uint64_t{1} << lane;
  }
  const __m128i follow = _mm_or_si128(_mm_or_si128(_mm_or_si128(is(units, u'='), is(units, u':')),
                                                   _mm_or_si128(is(units, u'"'), is(units, u'\''))),
                                      _mm_or_si128(is(units, u'\\'), is(units, u'\t')));
  bits.name |= found << shift;
  bits.follow |= std::uint64_t{laneBits(follow) | (~asciiLanes & 0xFFu)} << shift;
  bits.space |= std::uint64_t{laneBits(is(units, u' '))} << shift;
  bits.dash |= std::uint64_t{laneBits(dash)} << shift;
}
#endif

UnitBits markWord(std::u16string_view text, std::size_t word) {
  UnitBits bits;
  const std::size_t begin = word * 64;
  const std::size_t end = std::min(text.size(), begin + 64);
  std::size_t at = begin;
#if defined(__SSE2__)
  for (; at + 8 <= end; at += 8) markEight(text.data() + at, static_cast<unsigned>(at - begin), bits);
#endif
  for (; at < end; ++at) markUnit(text[at], at - begin, bits);
  return bits;
}

}  // namespace

void markNameRuns(std::u16string_view text, NameRunMarks& marks) {
  const std::size_t words = (text.size() + 63) / 64;
  marks.nameUnits.assign(words, 0);
  marks.pairEnds.assign(words, 0);
  if (words == 0) return;
  std::uint64_t nameCarry = 0;  // the last unit of the word before is a name unit
  std::uint64_t sumCarry = 0;   // the sum below carries into this word
  UnitBits bits = markWord(text, 0);
  for (std::size_t word = 0; word < words; ++word) {
    const UnitBits next = word + 1 < words ? markWord(text, word + 1) : UnitBits{};
    const std::uint64_t name = bits.name;
    const std::uint64_t before = name << 1 | nameCarry;
    nameCarry = name >> 63;
    const std::uint64_t ends = before & ~name;
    // A run that starts with a dash ends where adding its first bit carries out of it: the sum's bits
    // outside the runs are those ends.
    const std::uint64_t dashStarts = name & ~before & bits.dash;
    std::uint64_t sum = 0;
    const bool overflow = __builtin_add_overflow(name, dashStarts, &sum);
    const bool carried = __builtin_add_overflow(sum, sumCarry, &sum);
    sumCarry = overflow || carried ? 1 : 0;
    const std::uint64_t dashEnds = sum & ~name;
    // A single blank is read on only when a separator or another blank follows it.
    const std::uint64_t afterBlank = (bits.follow | bits.space) >> 1 | (next.follow | next.space) << 63;
    std::uint64_t pairEnds = (ends & (bits.follow | (bits.space & afterBlank))) | dashEnds;
    // A run that reaches the text's end pairs nothing.
    if (word + 1 == words && text.size() % 64 != 0) pairEnds &= (std::uint64_t{1} << (text.size() % 64)) - 1;
    marks.nameUnits[word] = name;
    marks.pairEnds[word] = pairEnds;
    bits = next;
  }
}

std::size_t nameRunStart(const NameRunMarks& marks, std::size_t end) {
  if (end == 0) return 0;
  const std::size_t last = end - 1;
  std::size_t word = last / 64;
  const unsigned bit = static_cast<unsigned>(last % 64);
  std::uint64_t outside =
      ~marks.nameUnits[word] & (bit == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << bit) - 1);
  while (outside == 0) {
    if (word == 0) return 0;
    outside = ~marks.nameUnits[--word];
  }
  return word * 64 + 64 - static_cast<std::size_t>(std::countl_zero(outside));
}

}  // namespace qv

#include "ai/redaction/SecretCues.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "ai/redaction/SecretNames.h"
#include "core/base/CpuFeatures.h"

namespace qv {

namespace {

// A name may hold these inside ("pass_word", "x-api-key"): dropped, so that a name's words run
// together as the name test joins them.
bool isInnerSeparator(char16_t c) {
  return c == u'_' || c == u'-' || c == u'.';
}

// What an ASCII unit is folded to: its lower case, or 0 where it is dropped.
constexpr std::array<char, 128> kAsciiFolded = [] {
  std::array<char, 128> table{};
  for (int c = 0; c < 128; ++c) table[c] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char c : {'_', '-', '.', '\0'}) table[static_cast<unsigned char>(c)] = 0;
  return table;
}();

#if defined(__SSE2__)
// For each mask of the eight bytes kept, the places they are taken from, in order; the rest take none.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kKeptOrder = [] {
  std::array<std::array<std::uint8_t, 8>, 256> orders{};
  for (unsigned keep = 0; keep < 256; ++keep) {
    std::size_t n = 0;
    for (std::uint8_t k = 0; k < 8; ++k)
      if ((keep >> k) & 1u) orders[keep][n++] = k;
    for (; n < 8; ++n) orders[keep][n] = 0x80;
  }
  return orders;
}();

// The kept bytes of the low eight of `bytes`, moved together and stored at `out` as eight bytes; how
// many were kept. A byte shuffle does in one step what a unit-by-unit copy did in eight.
__attribute__((target("avx2,popcnt"))) std::size_t storeKeptBytes(__m128i bytes, unsigned keep, char* out) {
  const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kKeptOrder[keep].data()));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, order));
  return static_cast<std::size_t>(__builtin_popcount(keep));
}
#endif

// The text as the pieces are compared: one byte a unit, outside ASCII a blank. Kept per thread, so a
// text costs no allocation once the buffer has grown to the longest text seen.
void foldInto(std::u16string_view text, std::string& folded) {
  folded.resize(text.size());
  char* out = folded.data();
  const auto foldUnit = [&out](char16_t c) {
    if (c < 0x80) {
      *out = kAsciiFolded[c];
      out += *out != 0;
      return;
    }
    if (isInvisibleUnit(c)) return;
    const char16_t unit = foldedNameUnit(c);
    if (isInnerSeparator(unit)) return;
    *out++ = unit < 0x80 ? static_cast<char>(unit) : ' ';
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  // Eight ASCII units that hold nothing to drop are folded at once: most of a log line. Where the
  // processor shuffles bytes, so are eight ASCII units with some to drop (names and times hold '.', '-'
  // and '_'). Any other eight are folded one by one. The output never runs ahead of the input, so each
  // store stays in the buffer.
  const bool shuffles = vectorLevel() >= VectorLevel::Avx2;
  for (; i + 8 <= text.size(); i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const bool ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(-0x80)),
                                                         _mm_setzero_si128())) == 0xFFFF;
    __m128i bytes = _mm_packus_epi16(units, units);
    const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)),
                                        _mm_cmpgt_epi8(_mm_set1_epi8('Z' + 1), bytes));
    bytes = _mm_add_epi8(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
    const __m128i dropped = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')), _mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    const auto drops = static_cast<unsigned>(_mm_movemask_epi8(dropped)) & 0xFFu;
    if (ascii && drops == 0) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
      out += 8;
      continue;
    }
    if (ascii && shuffles) {
      out += storeKeptBytes(bytes, ~drops & 0xFFu, out);
      continue;
    }
    for (std::size_t k = i; k < i + 8; ++k) foldUnit(text[k]);
  }
#endif
  for (; i < text.size(); ++i) foldUnit(text[i]);
  folded.resize(static_cast<std::size_t>(out - folded.data()));
}

#if defined(__SSE2__)
__attribute__((target("avx2"))) __m256i halvesTable(const std::array<std::uint8_t, 16>& bytes) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data())));
}

// The groups each of 32 bytes is of, by its low half and its high half.
__attribute__((target("avx2"))) __m256i groupsOf(__m256i low, __m256i high, const char* from) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble)),
                          _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
}

// The places of the 64 from `at` that the filter passes, a bit each; reads 65 bytes.
template <typename Filter>
__attribute__((target("avx2"))) std::uint64_t filteredPlaces(const char* at, const Filter& filter) {
  const __m256i firstLow = halvesTable(filter.firstLow);
  const __m256i firstHigh = halvesTable(filter.firstHigh);
  const __m256i secondLow = halvesTable(filter.secondLow);
  const __m256i secondHigh = halvesTable(filter.secondHigh);
  std::uint64_t places = 0;
  for (std::size_t half = 0; half < 64; half += 32) {
    const __m256i both = _mm256_and_si256(groupsOf(firstLow, firstHigh, at + half),
                                          groupsOf(secondLow, secondHigh, at + half + 1));
    const auto none =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(both, _mm256_setzero_si256())));
    places |= std::uint64_t{~none} << half;
  }
  return places;
}
#endif

}  // namespace

SecretCueFinder::SecretCueFinder(std::span<const std::u16string_view> programs) {
  for (std::vector<std::uint64_t>& words : firstPairs_) words.assign(65536 / 64, 0);
  for (const std::u16string_view piece : secretNamePieces()) add(piece, Cue::Name);
  for (const std::u16string_view program : programs) add(program, Cue::Command);
  add(u"private", Cue::PrivateLines);
  std::stable_sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) {
    return pairOf(a.text[0], a.text[1]) < pairOf(b.text[0], b.text[1]);
  });
  pairStarts_.assign(128 * 128 + 1, 0);
  for (const Piece& piece : pieces_) ++pairStarts_[pairOf(piece.text[0], piece.text[1]) + 1];
  for (std::size_t pair = 0; pair < 128 * 128; ++pair) pairStarts_[pair + 1] += pairStarts_[pair];
  makePairFilters();
}

void SecretCueFinder::makePairFilters() {
  for (unsigned wanted = 0; wanted < pairFilters_.size(); ++wanted) {
    // The first units in order, cut into eight runs: a run of letters shares its high half, so a
    // group's tables pass about the units it holds.
    std::vector<unsigned char> firsts;
    for (const Piece& piece : pieces_)
      if ((wanted & cueBit(piece.cue)) != 0) firsts.push_back(static_cast<unsigned char>(piece.text[0]));
    std::sort(firsts.begin(), firsts.end());
    firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
    PairFilter& filter = pairFilters_[wanted];
    for (const Piece& piece : pieces_) {
      if ((wanted & cueBit(piece.cue)) == 0) continue;
      const auto first = static_cast<unsigned char>(piece.text[0]);
      const auto second = static_cast<unsigned char>(piece.text[1]);
      const auto rank =
          static_cast<std::size_t>(std::lower_bound(firsts.begin(), firsts.end(), first) - firsts.begin());
      const auto group = static_cast<std::uint8_t>(1u << (rank * 8 / firsts.size()));
      filter.firstLow[first & 0x0Fu] |= group;
      filter.firstHigh[first >> 4] |= group;
      filter.secondLow[second & 0x0Fu] |= group;
      filter.secondHigh[second >> 4] |= group;
    }
  }
}

void SecretCueFinder::add(std::u16string_view piece, Cue cue) {
  std::string folded;
  foldInto(piece, folded);
  if (folded.size() < 2) return;
  const auto first = static_cast<unsigned char>(folded[0]);
  const auto second = static_cast<unsigned char>(folded[1]);
  if (first >= 128 || second >= 128) return;
  const std::size_t pair = pairWord(folded.data());
  for (std::size_t wanted = 0; wanted < firstPairs_.size(); ++wanted)
    if ((wanted & cueBit(cue)) != 0) firstPairs_[wanted][pair / 64] |= std::uint64_t{1} << (pair % 64);
  Piece made{std::move(folded), cue};
  for (std::size_t i = 0; i < std::min<std::size_t>(made.text.size(), 4); ++i) {
    made.head |= static_cast<std::uint32_t>(static_cast<unsigned char>(made.text[i])) << (8 * i);
    made.headMask |= 0xFFu << (8 * i);
  }
  pieces_.push_back(std::move(made));
}

SecretCues SecretCueFinder::find(std::u16string_view text) const {
  thread_local std::string folded;
  foldInto(text, folded);
  SecretCues cues;
  // Zero bytes after the text let a piece's head be read as a word at any place, and the filter read 65
  // bytes from any 64-place step: no folded unit is zero, so a head never matches past the end.
  const std::size_t size = folded.size();
  folded.append(68, '\0');
  const std::string_view view(folded.data(), size);
  unsigned wanted = cueBit(Cue::Name) | cueBit(Cue::Command) | cueBit(Cue::PrivateLines);
#if defined(__SSE2__)
  const bool filters = vectorLevel() >= VectorLevel::Avx2;
#endif
  // The places that start some wanted piece are gathered 64 at a time with no branch, then compared one
  // by one: whether a place starts one is as good as random, and a branch per place mispredicted often.
  for (std::size_t base = 0; wanted != 0 && base + 1 < size; base += 64) {
    const std::size_t stop = std::min(base + 64, size - 1);
    const std::uint64_t* starts = firstPairs_[wanted].data();
    std::uint64_t places = 0;
    // Any two bytes index the table: it holds a bit for every 16-bit word. Where the filter runs, only
    // the places it passes are looked up.
#if defined(__SSE2__)
    if (filters) {
      const std::uint64_t inStep =
          stop - base == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (stop - base)) - 1;
      for (std::uint64_t maybe = filteredPlaces(view.data() + base, pairFilters_[wanted]) & inStep;
           maybe != 0; maybe &= maybe - 1) {
        const auto place = static_cast<std::size_t>(std::countr_zero(maybe));
        const std::size_t pair = pairWord(view.data() + base + place);
        places |= ((starts[pair / 64] >> (pair % 64)) & 1u) << place;
      }
    } else
#endif
      for (std::size_t at = base; at < stop; ++at) {
        const std::size_t pair = pairWord(view.data() + at);
        places |= ((starts[pair / 64] >> (pair % 64)) & 1u) << (at - base);
      }
    for (; places != 0 && wanted != 0; places &= places - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(places));
      const std::size_t pair = pairOf(view[at], view[at + 1]);
      for (std::size_t p = pairStarts_[pair]; p < pairStarts_[pair + 1]; ++p) {
        const Piece& piece = pieces_[p];
        // A kind found meanwhile is not looked for again.
        if ((wanted & cueBit(piece.cue)) == 0) continue;
        std::uint32_t word = 0;
        std::memcpy(&word, folded.data() + at, 4);
        if ((word & piece.headMask) != piece.head) continue;
        if (piece.text.size() > 4 && view.substr(at, piece.text.size()) != piece.text) continue;
        wanted &= ~cueBit(piece.cue);
        switch (piece.cue) {
          case Cue::Name:
            cues.names = true;
            break;
          case Cue::Command:
            cues.commands = true;
            break;
          case Cue::PrivateLines:
            cues.privateLines = true;
            break;
        }
      }
    }
  }
  return cues;
}

}  // namespace qv

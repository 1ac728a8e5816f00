#include "formats/detection/HeadMarkers.h"

#include <cstdint>

#include "core/base/CpuFeatures.h"
#include "core/text/find/FindText.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

// Both slow-log headers open with "#", which most heads hardly hold: each "#" is tested for both.
void markHashAt(std::u16string_view text, std::size_t at, HeadMarkers& marks) {
  const std::u16string_view rest = text.substr(at);
  marks.mySqlQueryTimeHeader = marks.mySqlQueryTimeHeader || rest.starts_with(kMySqlQueryTimeHeader);
  marks.mySqlTimeHeader = marks.mySqlTimeHeader || rest.starts_with(kMySqlTimeHeader);
}

void markGeneralHeaderAt(std::u16string_view text, std::size_t at, HeadMarkers& marks) {
  marks.mySqlGeneralHeader = marks.mySqlGeneralHeader || text.substr(at).starts_with(kMySqlGeneralHeader);
}

#if defined(__x86_64__)
constexpr std::size_t kLanes = 16;
// The header's "T" and the "A" of "Argument": a capital this far after a "T" is rare in log text, so few
// places are compared in full.
constexpr std::size_t kSecondAt = 35;
static_assert(kMySqlGeneralHeader[0] == u'T' && kMySqlGeneralHeader[kSecondAt] == u'A');

// A byte mask without its lowest unit, which sets two bits.
std::uint32_t nextUnit(std::uint32_t mask) {
  mask &= mask - 1;
  return mask & (mask - 1);
}

// Places from `pos` while the header's second unit can still be loaded; gives where it stopped.
__attribute__((target("avx2"))) std::size_t scanWide(std::u16string_view text, std::size_t pos,
                                                     HeadMarkers& marks) {
  const __m256i hash = _mm256_set1_epi16(static_cast<short>(u'#'));
  const __m256i first = _mm256_set1_epi16(static_cast<short>(kMySqlGeneralHeader[0]));
  const __m256i second = _mm256_set1_epi16(static_cast<short>(kMySqlGeneralHeader[kSecondAt]));
  const char16_t* data = text.data();
  const std::size_t size = text.size();
  for (; pos + kSecondAt + kLanes <= size; pos += kLanes) {
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
    const __m256i later = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + kSecondAt));
    const __m256i hashes = _mm256_cmpeq_epi16(head, hash);
    const __m256i pairs =
        _mm256_and_si256(_mm256_cmpeq_epi16(head, first), _mm256_cmpeq_epi16(later, second));
    const __m256i either = _mm256_or_si256(hashes, pairs);
    if (_mm256_testz_si256(either, either)) continue;
    for (auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(hashes)); mask != 0;
         mask = nextUnit(mask))
      markHashAt(text, pos + static_cast<std::size_t>(__builtin_ctz(mask)) / 2, marks);
    for (auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(pairs)); mask != 0;
         mask = nextUnit(mask))
      markGeneralHeaderAt(text, pos + static_cast<std::size_t>(__builtin_ctz(mask)) / 2, marks);
    // A slow log's head holds both headers in every record: the "#" tests end once both are found.
    if (marks.mySqlQueryTimeHeader && marks.mySqlTimeHeader) return pos + kLanes;
  }
  return pos;
}
#endif

}  // namespace

HeadMarkers findHeadMarkers(std::u16string_view text) {
  HeadMarkers marks;
  std::size_t pos = 0;
#if defined(__x86_64__)
  if (cpuHasAvx2()) pos = scanWide(text, pos, marks);
#endif
  // The rest: what the wide steps left, or all of it without them.
  for (std::size_t at = findUnit(text, u'#', pos);
       at != std::u16string_view::npos && !(marks.mySqlQueryTimeHeader && marks.mySqlTimeHeader);
       at = findUnit(text, u'#', at + 1))
    markHashAt(text, at, marks);
  if (!marks.mySqlGeneralHeader)
    marks.mySqlGeneralHeader = findText(text, kMySqlGeneralHeader, pos) != std::u16string_view::npos;
  return marks;
}

}  // namespace qv

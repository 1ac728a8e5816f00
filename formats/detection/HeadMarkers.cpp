#include "formats/detection/HeadMarkers.h"

#include <cstdint>

#include "core/base/CpuFeatures.h"
#include "core/text/FindText.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qv {

namespace {

#if defined(__x86_64__)
constexpr std::size_t kLanes = 16;
// The header's "T" and the "A" of "Argument": a capital this far after a "T" is rare in log text, so few
// places are compared in full.
constexpr std::size_t kSecondAt = 35;
static_assert(kMySqlGeneralHeader[0] == u'T' && kMySqlGeneralHeader[kSecondAt] == u'A');

// Goes from `pos` while the header's second unit can still be loaded, until it finds either marker; leaves
// `pos` at the block where it stopped.
__attribute__((target("avx2"))) void scanWide(std::u16string_view text, std::size_t& pos,
                                              HeadMarkers& marks) {
  const __m256i hash = _mm256_set1_epi16(static_cast<short>(u'#'));
  const __m256i first = _mm256_set1_epi16(static_cast<short>(kMySqlGeneralHeader[0]));
  const __m256i second = _mm256_set1_epi16(static_cast<short>(kMySqlGeneralHeader[kSecondAt]));
  const char16_t* data = text.data();
  std::size_t at = pos;
  const std::size_t size = text.size();
  for (; at + kSecondAt + kLanes <= size; at += kLanes) {
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    const __m256i later = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + kSecondAt));
    const __m256i hashes = _mm256_cmpeq_epi16(head, hash);
    const __m256i pairs =
        _mm256_and_si256(_mm256_cmpeq_epi16(head, first), _mm256_cmpeq_epi16(later, second));
    if (_mm256_testz_si256(_mm256_or_si256(hashes, pairs), _mm256_or_si256(hashes, pairs))) continue;
    marks.hash = !_mm256_testz_si256(hashes, hashes);
    auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(pairs));
    for (; mask != 0; mask &= mask - 1) {
      const std::size_t start = at + static_cast<std::size_t>(__builtin_ctz(mask)) / 2;
      mask &= mask - 1;  // each unit sets two bits
      if (text.substr(start, kMySqlGeneralHeader.size()) == kMySqlGeneralHeader) {
        marks.mySqlGeneralHeader = true;
        break;
      }
    }
    // Once one marker is found, the other is left to its own search from this block on.
    if (marks.hash || marks.mySqlGeneralHeader) break;
  }
  pos = at;
}
#endif

}  // namespace

HeadMarkers findHeadMarkers(std::u16string_view text) {
  HeadMarkers marks;
  std::size_t pos = 0;
#if defined(__x86_64__)
  if (cpuHasAvx2()) scanWide(text, pos, marks);
#endif
  // The rest: what the wide steps left, or all of it without them.
  if (!marks.hash) marks.hash = findUnit(text, u'#', pos) != std::u16string_view::npos;
  if (!marks.mySqlGeneralHeader)
    marks.mySqlGeneralHeader = findText(text, kMySqlGeneralHeader, pos) != std::u16string_view::npos;
  return marks;
}

}  // namespace qv

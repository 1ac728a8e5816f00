#include "search/prefilter/Needle.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/base/CpuFeatures.h"
#include "search/matchers/AsciiCommonness.h"
#include "sources/lines/LineBreaks.h"

namespace qv {

namespace {

constexpr std::size_t kNeedleNarrowLanes = 16;
constexpr std::size_t kNeedleWideLanes = 32;
constexpr std::uint8_t kCaseBit = 0x20;
// Candidates of the rarest probe alone, then of the two rarest, that may fail to verify in one text before
// the next probe is compared as well.
constexpr std::size_t kOneProbeMisses = 16;
constexpr std::size_t kTwoProbeMisses = 16;

using NeedleProbe = Needle::Probe;

// Bit i set when the start `base` + i agrees with the probe.
unsigned narrowProbeMask(const std::uint8_t* base, const NeedleProbe& probe) {
  const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + probe.at));
  const __m128i folded = _mm_or_si128(lanes, _mm_set1_epi8(static_cast<char>(probe.fold)));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(folded, _mm_set1_epi8(static_cast<char>(probe.byte)))));
}

// Lane i set when the byte at `from` + i, ORed with `fold` unless `Fold` is false, equals `byte`.
template <bool Fold>
__attribute__((target("avx2"))) inline __m256i wideProbeAgrees(const std::uint8_t* from, __m256i fold,
                                                               __m256i byte) {
  const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  return _mm256_cmpeq_epi8(Fold ? _mm256_or_si256(lanes, fold) : lanes, byte);
}

// The probes' bytes and folds in every lane.
struct WideProbes {
  const std::uint8_t* at[3];
  __m256i fold[3];
  __m256i byte[3];
};

// Lane i set when the start `at` + i agrees with the first `Probes` probes, the rarest first.
template <bool Fold, int Probes>
__attribute__((target("avx2"))) inline __m256i wideCandidates(const WideProbes& probes, std::size_t at) {
  const __m256i rarest = wideProbeAgrees<Fold>(probes.at[0] + at, probes.fold[0], probes.byte[0]);
  if constexpr (Probes == 1) return rarest;
  const __m256i two =
      _mm256_and_si256(rarest, wideProbeAgrees<Fold>(probes.at[1] + at, probes.fold[1], probes.byte[1]));
  if constexpr (Probes == 2) return two;
  return _mm256_and_si256(two, wideProbeAgrees<Fold>(probes.at[2] + at, probes.fold[2], probes.byte[2]));
}

// The probes' places and bytes, set up once for a wide loop.
__attribute__((target("avx2"))) inline WideProbes wideProbesOf(const std::uint8_t* data,
                                                               const NeedleProbe (&probes)[3]) {
  WideProbes wide;
  for (int i = 0; i < 3; ++i) {
    wide.at[i] = data + probes[i].at;
    wide.fold[i] = _mm256_set1_epi8(static_cast<char>(probes[i].fold));
    wide.byte[i] = _mm256_set1_epi8(static_cast<char>(probes[i].byte));
  }
  return wide;
}

// The mask of the batch at `batch`, where the search stops.
__attribute__((target("avx2"))) inline std::uint32_t foundBatch(std::size_t& at, std::size_t batch,
                                                                __m256i candidates) {
  at = batch;
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(candidates));
}

// From `at` on, 32 candidate starts at a time (four batches per test while they fit, then one)
// while every probe load stays inside the range: the first batch where some start agrees with all three
// probes gives its mask and leaves `at` at the batch; 0 when none does, with `at` where the narrow loop
// goes on. Without `Fold` (no probe is a letter without case) the bytes are compared as they are; only the
// first `Probes` probes are compared.
template <bool Fold, int Probes>
__attribute__((target("avx2"))) std::uint32_t nextWideCandidates(const std::uint8_t* data, std::size_t size,
                                                                 std::size_t& at, std::size_t lastProbe,
                                                                 const NeedleProbe (&probes)[3]) {
  const WideProbes wide = wideProbesOf(data, probes);
  // A local position: stored through `at` on each step it would be written back to memory every time, as
  // the data's bytes may alias it.
  std::size_t pos = at;
  for (; pos + lastProbe + 4 * kNeedleWideLanes <= size; pos += 4 * kNeedleWideLanes) {
    const __m256i first = wideCandidates<Fold, Probes>(wide, pos);
    const __m256i second = wideCandidates<Fold, Probes>(wide, pos + kNeedleWideLanes);
    const __m256i third = wideCandidates<Fold, Probes>(wide, pos + 2 * kNeedleWideLanes);
    const __m256i fourth = wideCandidates<Fold, Probes>(wide, pos + 3 * kNeedleWideLanes);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(first, second), _mm256_or_si256(third, fourth));
    if (_mm256_testz_si256(any, any)) continue;
    if (!_mm256_testz_si256(first, first)) return foundBatch(at, pos, first);
    if (!_mm256_testz_si256(second, second)) return foundBatch(at, pos + kNeedleWideLanes, second);
    if (!_mm256_testz_si256(third, third)) return foundBatch(at, pos + 2 * kNeedleWideLanes, third);
    return foundBatch(at, pos + 3 * kNeedleWideLanes, fourth);
  }
  for (; pos + lastProbe + kNeedleWideLanes <= size; pos += kNeedleWideLanes) {
    const __m256i candidates = wideCandidates<Fold, Probes>(wide, pos);
    if (!_mm256_testz_si256(candidates, candidates)) return foundBatch(at, pos, candidates);
  }
  at = pos;
  return 0;
}

// Calls `loop` with whether a probe folds case and how many probes are compared as constants, so that
// each loop is made for them.
template <typename Loop>
auto withProbeConstants(bool fold, int probeCount, Loop loop) {
  const auto withCount = [&](auto foldConstant) {
    if (probeCount == 1) return loop(foldConstant, std::integral_constant<int, 1>{});
    if (probeCount == 2) return loop(foldConstant, std::integral_constant<int, 2>{});
    return loop(foldConstant, std::integral_constant<int, 3>{});
  };
  return fold ? withCount(std::true_type{}) : withCount(std::false_type{});
}

std::uint32_t nextWideCandidates(bool fold, int probeCount, const std::uint8_t* data, std::size_t size,
                                 std::size_t& at, std::size_t lastProbe, const NeedleProbe (&probes)[3]) {
  return withProbeConstants(fold, probeCount, [&](auto folds, auto count) {
    return nextWideCandidates<decltype(folds)::value, decltype(count)::value>(data, size, at, lastProbe,
                                                                              probes);
  });
}

// Steps of four batches between two sums of the line feeds' byte lanes: each step adds at most four to a
// lane, which holds 255.
constexpr std::size_t kCountedSteps = 63;

__attribute__((target("avx2"))) inline std::uint64_t laneSum(__m256i sums) {
  const __m256i wide = _mm256_sad_epu8(sums, _mm256_setzero_si256());
  const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(wide), _mm256_extracti128_si256(wide, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
         static_cast<std::uint64_t>(_mm_extract_epi64(half, 1));
}

// As nextWideCandidates, its batches of four only, that also sums the LFs of the bytes it passes and looks
// for a CR among them, while they load from the first-level cache, so that a count of the searched lines
// does not read them again: `feeds` ends at `at` when it gives. `limit` bounds every probe load's end
// (less the furthest probe) and every byte counted.
template <bool Fold, int Probes>
__attribute__((target("avx2"))) std::uint32_t nextCountedCandidates(const std::uint8_t* data,
                                                                    std::size_t limit, std::size_t& at,
                                                                    const NeedleProbe (&probes)[3],
                                                                    Needle::LineFeeds& feeds) {
  const WideProbes wide = wideProbesOf(data, probes);
  const __m256i lf = _mm256_set1_epi8(0x0A);
  const __m256i cr = _mm256_set1_epi8(0x0D);
  // A matching lane is all ones, minus one: subtracting it adds one.
  __m256i sums = _mm256_setzero_si256();
  __m256i crs = _mm256_setzero_si256();
  std::uint64_t count = 0;
  std::size_t steps = 0;
  std::uint32_t found = 0;
  std::size_t pos = at;
  // As the widest loop does, the bytes to the next 32-byte boundary first, so that no load of the text
  // is split across two cache lines.
  if (const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(data + pos) % kNeedleWideLanes;
      misaligned != 0 && pos + 4 * kNeedleWideLanes <= limit) {
    const __m256i head = wideCandidates<Fold, Probes>(wide, pos);
    if (!_mm256_testz_si256(head, head)) {
      at = pos;
      feeds.end = pos;
      return static_cast<std::uint32_t>(_mm256_movemask_epi8(head));
    }
    const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
    const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                                           19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i passed =
        _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(kNeedleWideLanes - misaligned)), index);
    sums = _mm256_sub_epi8(sums, _mm256_and_si256(passed, _mm256_cmpeq_epi8(lanes, lf)));
    crs = _mm256_or_si256(crs, _mm256_and_si256(passed, _mm256_cmpeq_epi8(lanes, cr)));
    pos += kNeedleWideLanes - misaligned;
  }
  for (; pos + 4 * kNeedleWideLanes <= limit; pos += 4 * kNeedleWideLanes) {
    _mm_prefetch(reinterpret_cast<const char*>(data + pos + linebreaks::kPrefetchAheadBytes), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(data + pos + linebreaks::kPrefetchAheadBytes + 64),
                 _MM_HINT_T0);
    const __m256i first = wideCandidates<Fold, Probes>(wide, pos);
    const __m256i second = wideCandidates<Fold, Probes>(wide, pos + kNeedleWideLanes);
    const __m256i third = wideCandidates<Fold, Probes>(wide, pos + 2 * kNeedleWideLanes);
    const __m256i fourth = wideCandidates<Fold, Probes>(wide, pos + 3 * kNeedleWideLanes);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(first, second), _mm256_or_si256(third, fourth));
    if (!_mm256_testz_si256(any, any)) {
      // The batches before the first with a candidate are passed, and counted; made again here, so that
      // the loop keeps no batch's vectors past its test.
      for (;; pos += kNeedleWideLanes) {
        const __m256i batch = wideCandidates<Fold, Probes>(wide, pos);
        if (!_mm256_testz_si256(batch, batch)) {
          found = static_cast<std::uint32_t>(_mm256_movemask_epi8(batch));
          break;
        }
        const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
        sums = _mm256_sub_epi8(sums, _mm256_cmpeq_epi8(lanes, lf));
        crs = _mm256_or_si256(crs, _mm256_cmpeq_epi8(lanes, cr));
      }
      break;
    }
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + kNeedleWideLanes));
    const __m256i v2 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + 2 * kNeedleWideLanes));
    const __m256i v3 =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + pos + 3 * kNeedleWideLanes));
    sums = _mm256_sub_epi8(
        sums, _mm256_add_epi8(_mm256_add_epi8(_mm256_cmpeq_epi8(v0, lf), _mm256_cmpeq_epi8(v1, lf)),
                              _mm256_add_epi8(_mm256_cmpeq_epi8(v2, lf), _mm256_cmpeq_epi8(v3, lf))));
    crs = _mm256_or_si256(
        crs, _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v0, cr), _mm256_cmpeq_epi8(v1, cr)),
                             _mm256_or_si256(_mm256_cmpeq_epi8(v2, cr), _mm256_cmpeq_epi8(v3, cr))));
    if (++steps == kCountedSteps) {
      count += laneSum(sums);
      sums = _mm256_setzero_si256();
      steps = 0;
    }
  }
  at = pos;
  feeds.end = pos;
  feeds.count += count + laneSum(sums);
  feeds.sawCr = feeds.sawCr || !_mm256_testz_si256(crs, crs);
  return found;
}

std::uint32_t nextCountedCandidates(bool fold, int probeCount, const std::uint8_t* data, std::size_t limit,
                                    std::size_t& at, const NeedleProbe (&probes)[3],
                                    Needle::LineFeeds& feeds) {
  return withProbeConstants(fold, probeCount, [&](auto folds, auto count) {
    return nextCountedCandidates<decltype(folds)::value, decltype(count)::value>(data, limit, at, probes,
                                                                                 feeds);
  });
}

// Counts the LFs of the first `length` bytes of the batch at `from` (at most one batch) into `feeds`, which
// then ends after them.
__attribute__((target("avx2,popcnt"))) void countBatchLineFeeds(const std::uint8_t* from, std::size_t length,
                                                                Needle::LineFeeds& feeds) {
  const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  const std::uint32_t inside = length >= kNeedleWideLanes ? ~0u : (1u << length) - 1;
  const auto lineFeeds =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lanes, _mm256_set1_epi8(0x0A))));
  const auto crs =
      static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lanes, _mm256_set1_epi8(0x0D))));
  feeds.count += static_cast<std::uint64_t>(__builtin_popcount(lineFeeds & inside));
  feeds.sawCr = feeds.sawCr || (crs & inside) != 0;
  feeds.end += length;
}

constexpr std::size_t kNeedleWidestLanes = 64;

struct WidestProbes {
  const std::uint8_t* at[3];
  __m512i byte[3];
};

__attribute__((target("avx512f,avx512bw"))) inline WidestProbes widestProbesOf(
    const std::uint8_t* data, const NeedleProbe (&probes)[3]) {
  WidestProbes widest;
  for (int i = 0; i < 3; ++i) {
    widest.at[i] = data + probes[i].at;
    widest.byte[i] = _mm512_set1_epi8(static_cast<char>(probes[i].byte));
  }
  return widest;
}

// Bit i set when the start `at` + i agrees with the first `Probes` probes; bit p of `Letters` set when
// probe p is a letter without case. The letters' differences from their bytes are ORed together (one
// operation a probe after the first) and tested once with the case bit left out; each other probe is a
// compare under the mask so far.
template <unsigned Letters, int Probes>
__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t widestCandidates(const WidestProbes& probes,
                                                                                  std::size_t at) {
  constexpr unsigned kLetters = Letters & ((1u << Probes) - 1);
  std::uint64_t agree = ~std::uint64_t{0};
  if constexpr (kLetters != 0) {
    __m512i differ = _mm512_setzero_si512();
    bool first = true;
    for (int p = 0; p < Probes; ++p) {
      if ((kLetters & (1u << p)) == 0) continue;
      // 0xF6: the first operand ORed with the second XOR the third.
      const __m512i lanes = _mm512_loadu_si512(probes.at[p] + at);
      differ = first ? _mm512_xor_si512(lanes, probes.byte[p])
                     : _mm512_ternarylogic_epi32(differ, lanes, probes.byte[p], 0xF6);
      first = false;
    }
    agree = _mm512_testn_epi8_mask(differ, _mm512_set1_epi8(static_cast<char>(~kCaseBit)));
  }
  for (int p = 0; p < Probes; ++p) {
    if ((kLetters & (1u << p)) != 0) continue;
    agree = _mm512_mask_cmpeq_epi8_mask(agree, _mm512_loadu_si512(probes.at[p] + at), probes.byte[p]);
  }
  return agree;
}

// Calls `loop` with which of the probes compared are letters without case and how many are compared as
// constants.
template <typename Loop>
auto withWidestProbeConstants(unsigned letters, int probeCount, Loop loop) {
  const auto withLetters = [&](auto count) {
    constexpr int kCount = decltype(count)::value;
    switch (letters & ((1u << kCount) - 1)) {
      case 0:
        return loop(std::integral_constant<unsigned, 0>{}, count);
      case 1:
        return loop(std::integral_constant<unsigned, 1>{}, count);
      case 2:
        return loop(std::integral_constant < unsigned, kCount >= 2 ? 2 : 0 > {}, count);
      case 3:
        return loop(std::integral_constant < unsigned, kCount >= 2 ? 3 : 0 > {}, count);
      case 4:
        return loop(std::integral_constant < unsigned, kCount >= 3 ? 4 : 0 > {}, count);
      case 5:
        return loop(std::integral_constant < unsigned, kCount >= 3 ? 5 : 0 > {}, count);
      case 6:
        return loop(std::integral_constant < unsigned, kCount >= 3 ? 6 : 0 > {}, count);
      default:
        return loop(std::integral_constant < unsigned, kCount >= 3 ? 7 : 0 > {}, count);
    }
  };
  if (probeCount == 1) return withLetters(std::integral_constant<int, 1>{});
  if (probeCount == 2) return withLetters(std::integral_constant<int, 2>{});
  return withLetters(std::integral_constant<int, 3>{});
}

// Bit p set when probe p folds case.
unsigned lettersOf(const NeedleProbe (&probes)[3]) {
  unsigned letters = 0;
  for (unsigned p = 0; p < 3; ++p) {
    if (probes[p].fold != 0) letters |= 1u << p;
  }
  return letters;
}

// As nextWideCandidates, 64 starts at a time into a mask (two batches per test while they fit).
template <unsigned Letters, int Probes>
__attribute__((target("avx512f,avx512bw"))) std::uint64_t nextWidestCandidates(
    const std::uint8_t* data, std::size_t size, std::size_t& at, std::size_t lastProbe,
    const NeedleProbe (&probes)[3]) {
  const WidestProbes widest = widestProbesOf(data, probes);
  std::size_t pos = at;
  for (; pos + lastProbe + 2 * kNeedleWidestLanes <= size; pos += 2 * kNeedleWidestLanes) {
    const std::uint64_t first = widestCandidates<Letters, Probes>(widest, pos);
    const std::uint64_t second = widestCandidates<Letters, Probes>(widest, pos + kNeedleWidestLanes);
    if ((first | second) == 0) continue;
    at = first != 0 ? pos : pos + kNeedleWidestLanes;
    return first != 0 ? first : second;
  }
  for (; pos + lastProbe + kNeedleWidestLanes <= size; pos += kNeedleWidestLanes) {
    if (const std::uint64_t candidates = widestCandidates<Letters, Probes>(widest, pos); candidates != 0) {
      at = pos;
      return candidates;
    }
  }
  at = pos;
  return 0;
}

std::uint64_t nextWidestCandidates(int probeCount, const std::uint8_t* data, std::size_t size,
                                   std::size_t& at, std::size_t lastProbe, const NeedleProbe (&probes)[3]) {
  return withWidestProbeConstants(lettersOf(probes), probeCount, [&](auto letters, auto count) {
    return nextWidestCandidates<decltype(letters)::value, decltype(count)::value>(data, size, at, lastProbe,
                                                                                  probes);
  });
}

// Steps of two batches between two sums of the widest loop's line-feed lanes: two accumulators, one
// batch each, add at most one a step to a lane, which holds 255.
constexpr std::size_t kWidestCountedSteps = 255;

// The byte lanes of both accumulators summed, in one reduction.
__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t widestLaneSum(__m512i even, __m512i odd) {
  // Summed through memory: GCC 12 warns of its own undefined lanes in the reduce intrinsic.
  alignas(64) std::uint64_t lanes[8];
  _mm512_store_si512(lanes, _mm512_add_epi64(_mm512_sad_epu8(even, _mm512_setzero_si512()),
                                             _mm512_sad_epu8(odd, _mm512_setzero_si512())));
  std::uint64_t total = 0;
  for (const std::uint64_t lane : lanes) total += lane;
  return total;
}

// As nextCountedCandidates, 64 starts at a time into a mask (two batches per test): each batch's LFs are
// added in byte lanes under their compare's mask, its CRs only looked for.
template <unsigned Letters, int Probes>
__attribute__((target("avx512f,avx512bw,popcnt"))) std::uint64_t nextWidestCountedCandidates(
    const std::uint8_t* data, std::size_t limit, std::size_t& at, const NeedleProbe (&probes)[3],
    Needle::LineFeeds& feeds) {
  const WidestProbes widest = widestProbesOf(data, probes);
  const __m512i lf = _mm512_set1_epi8(0x0A);
  const __m512i cr = _mm512_set1_epi8(0x0D);
  const __m512i one = _mm512_set1_epi8(1);
  __m512i even = _mm512_setzero_si512();
  __m512i odd = _mm512_setzero_si512();
  std::uint64_t crs = 0;
  std::uint64_t count = 0;
  std::size_t steps = 0;
  std::uint64_t found = 0;
  std::size_t pos = at;
  // A search gone on after a hit starts anywhere: the bytes to the next 64-byte boundary are passed
  // first, so that the loop's loads of the text lie each in one cache line.
  if (const std::size_t misaligned = reinterpret_cast<std::uintptr_t>(data + pos) % kNeedleWidestLanes;
      misaligned != 0 && pos + 2 * kNeedleWidestLanes <= limit) {
    const std::uint64_t head = widestCandidates<Letters, Probes>(widest, pos);
    if (head != 0) {
      at = pos;
      feeds.end = pos;
      return head;
    }
    const __mmask64 passed = ~std::uint64_t{0} >> misaligned;
    const __m512i v = _mm512_loadu_si512(data + pos);
    count += static_cast<std::uint64_t>(__builtin_popcountll(_mm512_mask_cmpeq_epi8_mask(passed, v, lf)));
    crs |= _mm512_mask_cmpeq_epi8_mask(passed, v, cr);
    pos += kNeedleWidestLanes - misaligned;
  }
  for (; pos + 2 * kNeedleWidestLanes <= limit; pos += 2 * kNeedleWidestLanes) {
    _mm_prefetch(reinterpret_cast<const char*>(data + pos + linebreaks::kPrefetchAheadBytes), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(data + pos + linebreaks::kPrefetchAheadBytes + 64),
                 _MM_HINT_T0);
    const std::uint64_t first = widestCandidates<Letters, Probes>(widest, pos);
    const std::uint64_t second = widestCandidates<Letters, Probes>(widest, pos + kNeedleWidestLanes);
    const __m512i v0 = _mm512_loadu_si512(data + pos);
    if ((first | second) != 0) {
      // The first batch is passed, and counted, where the candidate is in the second.
      if (first == 0) {
        count += static_cast<std::uint64_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(v0, lf)));
        crs |= _mm512_cmpeq_epi8_mask(v0, cr);
        pos += kNeedleWidestLanes;
      }
      found = first != 0 ? first : second;
      break;
    }
    const __m512i v1 = _mm512_loadu_si512(data + pos + kNeedleWidestLanes);
    even = _mm512_mask_add_epi8(even, _mm512_cmpeq_epi8_mask(v0, lf), even, one);
    odd = _mm512_mask_add_epi8(odd, _mm512_cmpeq_epi8_mask(v1, lf), odd, one);
    crs |= _mm512_cmpeq_epi8_mask(v0, cr) | _mm512_cmpeq_epi8_mask(v1, cr);
    if (++steps == kWidestCountedSteps) {
      count += widestLaneSum(even, odd);
      even = _mm512_setzero_si512();
      odd = _mm512_setzero_si512();
      steps = 0;
    }
  }
  at = pos;
  feeds.end = pos;
  feeds.count += count + widestLaneSum(even, odd);
  feeds.sawCr = feeds.sawCr || crs != 0;
  return found;
}

std::uint64_t nextWidestCountedCandidates(int probeCount, const std::uint8_t* data, std::size_t limit,
                                          std::size_t& at, const NeedleProbe (&probes)[3],
                                          Needle::LineFeeds& feeds) {
  return withWidestProbeConstants(lettersOf(probes), probeCount, [&](auto letters, auto count) {
    return nextWidestCountedCandidates<decltype(letters)::value, decltype(count)::value>(data, limit, at,
                                                                                         probes, feeds);
  });
}

// As countBatchLineFeeds, of a batch of the widest loop (`length` at most 64).
__attribute__((target("avx512f,avx512bw,popcnt"))) void countWidestBatchLineFeeds(const std::uint8_t* from,
                                                                                  std::size_t length,
                                                                                  Needle::LineFeeds& feeds) {
  const __mmask64 inside =
      length >= kNeedleWidestLanes ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
  const __m512i lanes = _mm512_maskz_loadu_epi8(inside, from);
  const std::uint64_t lineFeeds = _mm512_mask_cmpeq_epi8_mask(inside, lanes, _mm512_set1_epi8(0x0A));
  const std::uint64_t crs = _mm512_mask_cmpeq_epi8_mask(inside, lanes, _mm512_set1_epi8(0x0D));
  feeds.count += static_cast<std::uint64_t>(__builtin_popcountll(lineFeeds));
  feeds.sawCr = feeds.sawCr || crs != 0;
  feeds.end += length;
}

}  // namespace

Needle::Needle(std::span<const std::uint8_t> bytes, bool ignoreCase)
    : bytes_(bytes.begin(), bytes.end()), ignoreCase_(ignoreCase), fold_(bytes.size(), 0) {
  if (ignoreCase_) {
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      bytes_[i] = lowerAsciiLetter(bytes_[i]);
      if (bytes_[i] != upperAsciiLetter(bytes_[i])) fold_[i] = kCaseBit;
    }
  }
  const NeedleAnchors anchors = chooseNeedleAnchors(std::span<const std::uint8_t>(bytes_));
  probe1_ = anchors.first;
  probe2_ = anchors.second;
  // A log's lines repeat their words and punctuation at the same columns, so rare letters and brackets
  // can agree on every line of a layout; the digits of a time, a count or an id are what set one line
  // apart. The last digit, the one that varies most, is the third probe; without one, the rarest byte left.
  probe3_ = probe1_;
  bool digit = false;
  for (std::size_t i = bytes_.size(); !digit && i-- > 0;) {
    if (i == probe1_ || i == probe2_ || bytes_[i] < '0' || bytes_[i] > '9') continue;
    probe3_ = i;
    digit = true;
  }
  bool third = digit;
  for (std::size_t i = 0; !digit && i < bytes_.size(); ++i) {
    if (i == probe1_ || i == probe2_) continue;
    if (!third || kAsciiCommonness[bytes_[i]] < kAsciiCommonness[bytes_[probe3_]]) probe3_ = i;
    third = true;
  }
  lastProbe_ = std::max({probe1_, probe2_, probe3_});
  rarerFirst_ = bytes_.empty() || kAsciiCommonness[bytes_[probe1_]] <= kAsciiCommonness[bytes_[probe2_]];
  if (bytes_.size() <= kShortNeedle) {
    std::copy(bytes_.begin(), bytes_.end(), shortBytes_);
    std::copy(fold_.begin(), fold_.end(), shortFold_);
    shortMask_ = static_cast<std::uint32_t>((std::uint64_t{1} << bytes_.size()) - 1);
  }
  if (!bytes_.empty()) {
    // The rarer of the two rarest first: each of the two is compared alone in turn (the table of how
    // common bytes are cannot tell what is rare in this text) until it gives too many false candidates,
    // then both, then all three.
    const std::size_t rarer = rarerFirst_ ? probe1_ : probe2_;
    const std::size_t other = rarerFirst_ ? probe2_ : probe1_;
    probes_[0] = {rarer, bytes_[rarer], fold_[rarer]};
    probes_[1] = {other, bytes_[other], fold_[other]};
    probes_[2] = {probe3_, bytes_[probe3_], fold_[probe3_]};
    otherFirst_[0] = probes_[1];
    otherFirst_[1] = probes_[0];
    otherFirst_[2] = probes_[2];
  }
}

bool Needle::verify(const std::uint8_t* at, const std::uint8_t* end) const {
  const std::size_t length = bytes_.size();
  if (length <= kShortNeedle && end - at >= static_cast<std::ptrdiff_t>(kShortNeedle)) {
    const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i folded = _mm_or_si128(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(shortFold_)));
    const auto equal = static_cast<std::uint32_t>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(folded, _mm_loadu_si128(reinterpret_cast<const __m128i*>(shortBytes_)))));
    return (equal & shortMask_) == shortMask_;
  }
  if (!ignoreCase_) return std::memcmp(at, bytes_.data(), length) == 0;
  for (std::size_t i = 0; i < length; ++i) {
    if ((at[i] | fold_[i]) != bytes_[i]) return false;
  }
  return true;
}

std::optional<std::size_t> Needle::find(std::span<const std::uint8_t> bytes, std::size_t from) const {
  Misses misses;
  return find(bytes, from, misses);
}

std::optional<std::size_t> Needle::find(std::span<const std::uint8_t> bytes, std::size_t from,
                                        Misses& misses) const {
  return search(bytes, from, misses, 0, nullptr);
}

std::optional<std::size_t> Needle::find(std::span<const std::uint8_t> bytes, std::size_t from, Misses& misses,
                                        std::size_t countEnd, LineFeeds& feeds) const {
  feeds = LineFeeds{from, 0, false};
  return search(bytes, from, misses, countEnd, &feeds);
}

bool Needle::countsLineFeeds() {
  return vectorLevel() >= VectorLevel::Avx2;
}

std::optional<std::size_t> Needle::search(std::span<const std::uint8_t> bytes, std::size_t from,
                                          Misses& misses, std::size_t countEnd, LineFeeds* feeds) const {
  const std::size_t length = bytes_.size();
  if (length == 0 || bytes.size() < length || from > bytes.size() - length) return std::nullopt;
  const std::uint8_t* data = bytes.data();
  const std::uint8_t* end = data + bytes.size();
  if (length == 1 && !ignoreCase_) {
    const void* hit = std::memchr(data + from, bytes_[0], bytes.size() - from);
    if (!hit) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
  }
  const std::size_t lastStart = bytes.size() - length;
  const NeedleProbe(&probes)[3] = probes_;
  const NeedleProbe(&otherFirst)[3] = otherFirst_;
  std::size_t at = from;
  const VectorLevel level = vectorLevel();
  const bool fold = (probes[0].fold | probes[1].fold | probes[2].fold) != 0;
  const auto alone = [&] { return misses.oneProbe < 2 * kOneProbeMisses; };
  const auto probeCount = [&] { return alone() ? 1 : misses.twoProbe < kTwoProbeMisses ? 2 : 3; };
  const auto wideProbes = [&]() -> const NeedleProbe(&)[3] {
    return misses.oneProbe >= kOneProbeMisses && alone() ? otherFirst : probes;
  };
  // Which probes the wide loops compare: the first alone, the other alone, two, three.
  const auto probeStage = [&] {
    return misses.oneProbe < kOneProbeMisses ? 0 : alone() ? 1 : misses.twoProbe < kTwoProbeMisses ? 2 : 3;
  };
  // The candidates of a wide batch (bit i: the start `at` + i) in order: `ended` once one passes the last
  // start or is the needle, which it gives; each that fails counts as a miss of the probes compared. A
  // miss that brings in other probes ends the batch there, `resume` just after it, so that the misses a
  // text counts do not depend on the batch's width; else `resume` is the batch's end.
  bool ended = false;
  std::size_t resume = 0;
  const auto firstVerified = [&](std::uint64_t candidates, std::size_t lanes) -> std::optional<std::size_t> {
    const int stage = probeStage();
    resume = at + lanes;
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctzll(candidates));
      ended = candidate > lastStart || verify(data + candidate, end);
      if (ended) return candidate > lastStart ? std::nullopt : std::optional<std::size_t>(candidate);
      ++(alone() ? misses.oneProbe : misses.twoProbe);
      if (probeStage() != stage) {
        resume = candidate + 1;
        break;
      }
    }
    return std::nullopt;
  };
  // Every probe load of a batch must lie inside the range; what is left goes on in the narrower loops.
  // One rare probe passes most text with half the compares of two; where probes agree too often (a
  // layout's brackets on every line) the next joins them for the rest of the text.
  // A count of the line feeds passed ends a step short of `countEnd` at most; the bytes after it are
  // searched on without one.
  const std::size_t countLimit = std::min(bytes.size() - lastProbe_, countEnd);
  if (level == VectorLevel::Avx512) {
    while (feeds != nullptr) {
      const std::uint64_t candidates =
          nextWidestCountedCandidates(probeCount(), data, countLimit, at, wideProbes(), *feeds);
      if (candidates == 0) break;
      const std::optional<std::size_t> hit = firstVerified(candidates, kNeedleWidestLanes);
      if (ended) {
        if (hit) countWidestBatchLineFeeds(data + at, *hit - at, *feeds);
        return hit;
      }
      countWidestBatchLineFeeds(data + at, resume - at, *feeds);
      at = resume;
    }
    while (const std::uint64_t candidates =
               nextWidestCandidates(probeCount(), data, bytes.size(), at, lastProbe_, wideProbes())) {
      const std::optional<std::size_t> hit = firstVerified(candidates, kNeedleWidestLanes);
      if (ended) return hit;
      at = resume;
    }
  }
  if (feeds != nullptr && level == VectorLevel::Avx2) {
    while (const std::uint32_t candidates =
               nextCountedCandidates(fold, probeCount(), data, countLimit, at, wideProbes(), *feeds)) {
      const std::optional<std::size_t> hit = firstVerified(candidates, kNeedleWideLanes);
      if (ended) {
        if (hit) countBatchLineFeeds(data + at, *hit - at, *feeds);
        return hit;
      }
      countBatchLineFeeds(data + at, resume - at, *feeds);
      at = resume;
    }
  }
  if (level >= VectorLevel::Avx2) {
    while (const std::uint32_t candidates =
               nextWideCandidates(fold, probeCount(), data, bytes.size(), at, lastProbe_, wideProbes())) {
      const std::optional<std::size_t> hit = firstVerified(candidates, kNeedleWideLanes);
      if (ended) return hit;
      at = resume;
    }
  }
  for (; at + lastProbe_ + kNeedleNarrowLanes <= bytes.size(); at += kNeedleNarrowLanes) {
    unsigned candidates = narrowProbeMask(data + at, probes[0]) & narrowProbeMask(data + at, probes[1]) &
                          narrowProbeMask(data + at, probes[2]);
    while (candidates != 0) {
      const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(candidates));
      candidates &= candidates - 1;
      if (candidate > lastStart) return std::nullopt;
      if (verify(data + candidate, end)) return candidate;
    }
  }
  // The starts left are fewer than a narrow batch: one batch placed where its probe loads end at the range's
  // end, its starts before `at` (passed already) masked off. A search of a short piece, as at every hit,
  // verified each start here one by one.
  if (at <= lastStart && bytes.size() >= lastProbe_ + kNeedleNarrowLanes) {
    const std::size_t base = bytes.size() - lastProbe_ - kNeedleNarrowLanes;
    unsigned candidates = narrowProbeMask(data + base, probes[0]) & narrowProbeMask(data + base, probes[1]) &
                          narrowProbeMask(data + base, probes[2]) & (~0u << (at - base));
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t candidate = base + static_cast<std::size_t>(__builtin_ctz(candidates));
      if (candidate > lastStart) return std::nullopt;
      if (verify(data + candidate, end)) return candidate;
    }
    return std::nullopt;
  }
  for (; at <= lastStart; ++at) {
    if (verify(data + at, end)) return at;
  }
  return std::nullopt;
}

}  // namespace qv

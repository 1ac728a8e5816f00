// The byte needle and the masks of line ends against plain searches of arbitrary bytes: every occurrence of
// the needle from every start, with and without case (also by the search that counts the line feeds it
// passes), every line end and whether the line is ASCII, and the count of line ends; on each vector level
// this processor has (SSE2, AVX2, AVX-512). Input: a flag byte (bit 0: ignore case), the needle's length
// byte, the needle, the text.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "core/base/CpuFeatures.h"
#include "search/filescan/LineMasks.h"
#include "search/prefilter/Needle.h"
#include "sources/lines/LineBreaks.h"

namespace {

std::uint8_t lowerByte(std::uint8_t b) {
  return b >= 'A' && b <= 'Z' ? static_cast<std::uint8_t>(b + 32) : b;
}

void checkLevel(bool ignoreCase, std::span<const std::uint8_t> needleBytes,
                std::span<const std::uint8_t> text) {
  const std::size_t length = needleBytes.size();
  const qv::Needle needle(needleBytes, ignoreCase);
  qv::Needle::Misses misses;
  for (std::size_t from = 0; from <= text.size() + 1; ++from) {
    std::optional<std::size_t> expected;
    for (std::size_t at = from; length > 0 && at + length <= text.size() && !expected; ++at) {
      bool equal = true;
      for (std::size_t i = 0; i < length && equal; ++i) {
        equal = ignoreCase ? lowerByte(text[at + i]) == lowerByte(needleBytes[i])
                           : text[at + i] == needleBytes[i];
      }
      if (equal) expected = at;
    }
    if (needle.find(text, from) != expected) std::abort();
    // The search that counts the line feeds it passes: the same hit, and exactly the LFs and CRs of the
    // bytes it says it passed, never past the hit or the count's end.
    const std::size_t countEnd = text.size() - std::min(text.size(), from % 3);
    qv::Needle::LineFeeds feeds;
    if (needle.find(text, from, misses, countEnd, feeds) != expected) std::abort();
    if (from <= text.size()) {
      if (feeds.end < from ||
          feeds.end > std::max(from, std::min(countEnd, expected.value_or(text.size())))) {
        std::abort();
      }
      const auto passed = text.subspan(from, feeds.end - from);
      if (feeds.count != static_cast<std::uint64_t>(std::count(passed.begin(), passed.end(), '\n')) ||
          feeds.sawCr != (std::count(passed.begin(), passed.end(), '\r') > 0)) {
        std::abort();
      }
    }
  }
  qv::scan::LineMasks masks;
  masks.reset(text.data(), text.size());
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t end = from;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    bool ascii = false;
    if (masks.nextTerminator(from, text.size(), ascii) != end) std::abort();
    if (end < text.size() && ascii != std::all_of(text.begin() + from, text.begin() + end,
                                                  [](std::uint8_t b) { return b < 0x80; })) {
      std::abort();
    }
    from = end + 1;
  }
  bool lastWasCR = false;
  std::uint64_t ends = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || (text[i] == '\n' && !lastWasCR)) ++ends;
    lastWasCR = text[i] == '\r';
  }
  bool countedCR = false;
  if (qv::linebreaks::countLineEnds(text.data(), text.size(), qv::linebreaks::UnitOrder::Byte, countedCR) !=
          ends ||
      countedCR != lastWasCR) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool ignoreCase = (data[0] & 1) != 0;
  const std::size_t length = std::min<std::size_t>(data[1], size - 2);
  const std::span<const std::uint8_t> needleBytes(data + 2, length);
  const std::span<const std::uint8_t> text(data + 2 + length, size - 2 - length);
  for (const qv::VectorLevel level :
       {qv::VectorLevel::Sse2, qv::VectorLevel::Avx2, qv::VectorLevel::Avx512}) {
    if (level > qv::cpuVectorLevel()) break;
    // The fuzz tree builds apart from the tests: it lowers the cap the program reads itself.
    qv::detail::vectorLevelCap.store(level, std::memory_order_relaxed);
    checkLevel(ignoreCase, needleBytes, text);
  }
  qv::detail::vectorLevelCap.store(qv::VectorLevel::Avx512, std::memory_order_relaxed);
  return 0;
}

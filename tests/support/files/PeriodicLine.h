#pragma once
// One long line made of a short UTF-8 period repeated, for the tests of long-line layout and caret
// columns: any position's column and character count follow from the period alone.

#include <cstdint>
#include <memory>
#include <string_view>

#include "support/sources/MemorySource.h"

namespace qv::test {

// "ab", a tab, "é" (bytes 3-4), "€" (bytes 5-7), "c" and a space: 7 characters and, with a tab width of 4,
// 8 columns ("ab" 0-1, the tab to 4, then one column each).
inline constexpr std::string_view kPeriod =
    "ab\t\xC3\xA9\xE2\x82\xAC"
    "c ";
inline constexpr std::uint64_t kPeriodBytes = 10;
inline constexpr std::uint64_t kPeriodCodePoints = 7;
inline constexpr std::uint64_t kPeriodColumns = 8;
static_assert(kPeriod.size() == kPeriodBytes);

// Whole periods up to `size` bytes; no terminator.
inline std::unique_ptr<PatternSource> periodicLine(std::uint64_t size) {
  return std::make_unique<PatternSource>(size / kPeriodBytes * kPeriodBytes, [](std::uint64_t i) {
    return static_cast<std::uint8_t>(kPeriod[i % kPeriodBytes]);
  });
}

}  // namespace qv::test

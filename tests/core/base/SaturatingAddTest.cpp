/*
 * Checks an addition that stays at the largest value of its type instead of wrapping, with pairs
 * that land exactly on that value and pairs that pass it.
 */
#include "core/base/SaturatingAdd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace qv {
namespace {

// Each width stops at its own largest value; below it the sum is exact.
TEST(SaturatingAddTest, StopsAtTheLargestValueOfItsType) {
  constexpr auto kMost64 = std::numeric_limits<std::uint64_t>::max();
  constexpr auto kMost32 = std::numeric_limits<std::uint32_t>::max();
  constexpr auto kMostSigned = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(saturatingAdd<std::uint64_t>(5, 7), 12u);
  EXPECT_EQ(saturatingAdd(kMost64 - 1, 1), kMost64);
  EXPECT_EQ(saturatingAdd(kMost64 - 1, 2), kMost64);
  EXPECT_EQ(saturatingAdd(kMost64, kMost64), kMost64);
  EXPECT_EQ(saturatingAdd(kMost32 - 3, 3), kMost32);
  EXPECT_EQ(saturatingAdd(kMost32 - 3, 4), kMost32);
  // The true sum is 2^32, which would wrap to 0 in 32 bits.
  EXPECT_EQ(saturatingAdd(std::uint32_t{1} << 31, std::uint32_t{1} << 31), kMost32);
  // A negative operand that stays in range is added as usual.
  EXPECT_EQ(saturatingAdd<std::int64_t>(-10, 4), -6);
  EXPECT_EQ(saturatingAdd(kMostSigned - 5, 5), kMostSigned);
  EXPECT_EQ(saturatingAdd(kMostSigned - 5, 6), kMostSigned);
  // The function must also stay usable in constant expressions.
  static_assert(saturatingAdd<std::uint64_t>(1, 2) == 3);
}

}  // namespace
}  // namespace qv

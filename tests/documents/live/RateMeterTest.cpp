#include "documents/live/RateMeter.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr std::int64_t kTick = 2'500'000;  // 250 ms

// 1,000 bytes and 10 lines every 250 ms: 4,000 bytes and 40 lines a second.
TEST(RateMeterTest, SteadyGrowthIsMeasuredAfterOneSecondOverAtMostAboutTwo) {
  RateMeter meter;
  const std::int64_t start = 50'000'000;
  for (int step = 0; step <= 40; ++step) {
    const std::int64_t now = start + step * kTick;
    const RateReading& reading = meter.update(now, 1000u * step, 10u * step);
    EXPECT_EQ(reading.firstGrowth, 1000u * step);
    if (step < 4) {
      EXPECT_FALSE(reading.valid) << "step " << step;
      EXPECT_EQ(reading.firstPerSecond, 0.0);
      continue;
    }
    ASSERT_TRUE(reading.valid) << "step " << step;
    EXPECT_DOUBLE_EQ(reading.firstPerSecond, 4000.0) << "step " << step;
    EXPECT_DOUBLE_EQ(reading.secondPerSecond, 40.0) << "step " << step;
  }
}

TEST(RateMeterTest, AShrinkingCounterOrAPauseAtTheStartDoNotDistortTheRate) {
  RateMeter meter;
  for (int step = 0; step <= 8; ++step) meter.update(step * kTick, 1000u * step, 0);
  // Truncation: the history starts again, nothing is measured for a second.
  EXPECT_FALSE(meter.update(9 * kTick, 10, 0).valid);
  EXPECT_EQ(meter.last().firstGrowth, 0u);

  // Idle for two seconds, then growth: the base moves up to where growth resumed.
  RateMeter idle;
  for (int step = 0; step <= 8; ++step) idle.update(step * kTick, 500, 0);
  for (int step = 9; step <= 16; ++step) idle.update(step * kTick, 500 + 1000u * (step - 8), 0);
  EXPECT_TRUE(idle.last().valid);
  EXPECT_DOUBLE_EQ(idle.last().firstPerSecond, 4000.0);
}

}  // namespace
}  // namespace qv

/*
 * Checks packRgb at its edges: channels are limited to 0..1, NaN counts as 0, and 0.5 gives 127.5,
 * rounded to 0x80.
 */
#include "ui/theme/PackRgb.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::ui {
namespace {

TEST(PackRgbTest, ChannelsAreLimitedRoundedAndPlacedRedFirst) {
  EXPECT_EQ(packRgb(1.2F, -0.1F, 0.5F), 0xFF0080U);
  EXPECT_EQ(packRgb(0.0F, 1.0F, 0.0F), 0x00FF00U);
  EXPECT_EQ(packRgb(30.0F / 255.0F, 30.0F / 255.0F, 30.0F / 255.0F), 0x1E1E1EU);
  EXPECT_EQ(packRgb(std::numeric_limits<float>::quiet_NaN(), 0.0F, 1.0F), 0x0000FFU);
}

}  // namespace
}  // namespace qv::ui

#include "app/views/logview/ScrollBarValues.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(ScrollBarValuesTest, VerticalBarMapsTheDataOntoItsSteps) {
  EXPECT_EQ(verticalScrollValues(false, false, 0, 0.5), ScrollBarValues{});
  EXPECT_EQ(verticalScrollValues(true, false, 0, 1.0), ScrollBarValues{});  // all on screen
  const ScrollBarValues paused = verticalScrollValues(true, false, 0.25, 0.5);
  EXPECT_EQ(paused, (ScrollBarValues{kVerticalSteps, kVerticalSteps / 2, kVerticalSteps / 4, true}));
  const ScrollBarValues live = verticalScrollValues(true, true, 0.25, 0.5);
  EXPECT_EQ(live.position, kVerticalSteps + 1 - kVerticalSteps / 2);  // a live view shows the end
}

TEST(ScrollBarValuesTest, HorizontalBarIsOffWithWordWrapOrWhenEverythingFits) {
  EXPECT_FALSE(horizontalScrollValues(true, true, 500, 80, 10).enabled);
  EXPECT_FALSE(horizontalScrollValues(true, false, 70, 80, 0).enabled);
  EXPECT_EQ(horizontalScrollValues(true, false, 500, 80, 10), (ScrollBarValues{502, 80, 10, true}));
}

}  // namespace
}  // namespace qv::app

#include "app/views/logview/ScrollBarValues.h"

#include <gtest/gtest.h>

#include <climits>

namespace qv::app {
namespace {

TEST(ScrollBarValuesTest, VerticalBarMapsTheDataOntoItsSteps) {
  EXPECT_EQ(verticalScrollValues(false, false, 0, 0.5), ScrollBarValues{});
  EXPECT_EQ(verticalScrollValues(true, false, 0, 1.0), ScrollBarValues{});  // all on screen
  const ScrollBarValues paused = verticalScrollValues(true, false, 0.25, 0.5);
  EXPECT_EQ(paused, (ScrollBarValues{kVerticalSteps, kVerticalSteps / 2, kVerticalSteps / 4, true}));
  const ScrollBarValues live = verticalScrollValues(true, true, 0.25, 0.5);
  EXPECT_EQ(live.position, kVerticalSteps + 1 - kVerticalSteps / 2);  // a live view shows the end
  // However long the file, Qt's range (maximum - page + 1) stays where it places the thumb exactly.
  for (const double visible : {1e-12, 1e-7, 62.0 / 15e6, 62.0 / 31'000}) {
    const ScrollBarValues values = verticalScrollValues(true, true, 0.0, visible);
    EXPECT_LE(values.maximum - values.page + 1, INT_MAX / 4096) << visible;
    EXPECT_EQ(values.position, values.maximum - values.page + 1) << visible;
  }
}

TEST(ScrollBarValuesTest, HorizontalBarIsOffWithWordWrapOrWhenEverythingFits) {
  EXPECT_FALSE(horizontalScrollValues(true, true, 500, 80, 10).enabled);
  EXPECT_FALSE(horizontalScrollValues(true, false, 70, 80, 0).enabled);
  EXPECT_EQ(horizontalScrollValues(true, false, 500, 80, 10), (ScrollBarValues{502, 80, 10, true}));
}

}  // namespace
}  // namespace qv::app

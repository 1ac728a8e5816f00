/*
 * Drives the caret's blinking with times passed in by hand, so no real timer runs: restart begins
 * a still period, and the ticks after it decide both whether blinking goes on and what shown
 * returns.
 */
#include "app/views/logview/CaretBlink.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(CaretBlinkTest, TheCaretBlinksUntilItHasBeenStillForTheTimeOut) {
  CaretBlink blink;
  blink.restart(1'000);
  struct Tick {
    std::int64_t now;
    bool focused;
    bool running;
    bool shown;
  };
  // Each running tick flips the caret, however long the gap before it. Counted from 1'000, 5'999
  // is still inside the time-out; 6'000 reaches 5'000 and stops.
  const Tick ticks[] = {
      {1'500, true, true, false}, {2'000, true, true, true},  {2'500, true, true, false},
      {5'999, true, true, true},  {6'000, true, false, true}, {6'500, true, false, true},
  };
  for (const Tick& t : ticks) {
    EXPECT_EQ(blink.tick(t.now, t.focused), t.running) << t.now;
    EXPECT_EQ(blink.shown(), t.shown) << t.now;
  }
  // A move starts it again; losing the focus stops it with the caret shown.
  blink.restart(7'000);
  EXPECT_TRUE(blink.tick(7'500, true));
  EXPECT_FALSE(blink.shown());
  EXPECT_FALSE(blink.tick(8'000, false));
  EXPECT_TRUE(blink.shown());
}

TEST(CaretBlinkTest, TheTimerRunsAtHalfTheDesktopFlashTimeAndNotAtAllForZero) {
  EXPECT_EQ(CaretBlink::intervalFor(1'000), 500);
  EXPECT_EQ(CaretBlink::intervalFor(0), 0);
  EXPECT_EQ(CaretBlink::intervalFor(-1), 0);
}

}  // namespace
}  // namespace qv::app

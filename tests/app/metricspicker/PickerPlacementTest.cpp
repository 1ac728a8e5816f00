// Where the picker opens again: the size follows a change of display scale from its top-left corner,
// and the window never reaches beyond the work area of the monitor nearest to it.

#include "app/metricspicker/PickerPlacement.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(PickerPlacementTest, TheRememberedRectangleIsRescaledAndKeptInsideTheWorkArea) {
  const std::vector<MonitorArea> monitors = {
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
      {{1920, 0, 3840, 1200}, {1920, 0, 3840, 1200}},
  };
  struct Case {
    const char* what;
    WindowPlacement saved;
    std::uint32_t dpiNow;
    ScreenRect expected;
  };
  const Case cases[] = {
      {"same scale", {100, 50, 900, 650, false, 96, true}, 96, {100, 50, 900, 650}},
      {"96 to 144 DPI grows 1.5 times from the corner",
       {100, 50, 900, 650, false, 96, true},
       144,
       {100, 50, 1300, 950}},
      {"grown past the bottom: moved up inside",
       {100, 400, 900, 900, false, 96, true},
       144,
       {100, 290, 1300, 1040}},
      {"larger than the work area: cut to it", {0, 0, 1800, 1000, false, 96, true}, 192, {0, 0, 1920, 1040}},
      {"on the second monitor, partly off its right edge",
       {3500, 100, 4300, 700, false, 96, true},
       96,
       {3040, 100, 3840, 700}},
      {"on no monitor: moved onto the first",
       {-5000, -5000, -4200, -4400, false, 96, true},
       96,
       {0, 0, 800, 600}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(restoredPickerRect(c.saved, c.dpiNow, monitors), c.expected) << c.what;
}

}  // namespace
}  // namespace qv::app

#include "app/views/logview/RevealColumns.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(RevealColumnsTest, ScrollsTheLeastOrPutsAFarColumnAThirdIn) {
  struct Case {
    std::uint32_t hScroll, columns, first, last, expected;
  };
  const Case cases[] = {
      {0, 60, 100, 100, 49},   // just past the edge: 8 columns stay right of it
      {0, 60, 200, 200, 180},  // beyond two widths: a third into the window
      {0, 60, 30, 30, 0},      // visible: nothing moves
      {100, 60, 90, 90, 82},   // left of the window: the margin stays left of it
      {100, 60, 20, 20, 0},    // far left: a third in, never below 0
      {0, 30, 40, 40, 16},     // a narrow window keeps a sixth as margin
  };
  for (const Case& c : cases) {
    EXPECT_EQ(revealColumns(c.hScroll, c.columns, c.first, c.last), c.expected)
        << c.hScroll << " " << c.columns << " " << c.first;
  }
}

}  // namespace
}  // namespace qv::app

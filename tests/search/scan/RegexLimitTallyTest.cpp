#include "search/scan/RegexLimitTally.h"

#include <gtest/gtest.h>

namespace qv::scan {
namespace {

// Feeds `normalFirst` normal lines, then over-limit lines, each followed by `normalBetween` normal
// lines; gives the number of the over-limit line at which the tally tripped (0: never within 1,000).
std::uint64_t overLimitLineThatTrips(std::uint64_t normalFirst, std::uint64_t normalBetween) {
  RegexLimitTally tally;
  tally.noteTested(normalFirst);
  for (std::uint64_t n = 1; n <= 1000; ++n) {
    if (tally.noteOverLimit()) return n;
    tally.noteTested(normalBetween);
  }
  return 0;
}

TEST(RegexLimitTallyTest, TripsByRunTotalOrShare) {
  struct Case {
    const char* label;
    std::uint64_t normalFirst, normalBetween, tripsAt;
  };
  const Case cases[] = {
      {"16 in a row", 0, 0, 16},
      {"after 400 normal lines, alternating: the share trips at the 23rd", 400, 1, 23},
      {"one in 25 stays under the share: the total trips at 256", 0, 24, 256},
      {"after many normal lines only the total trips", 1'000'000, 1, 256},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overLimitLineThatTrips(c.normalFirst, c.normalBetween), c.tripsAt) << c.label;
  }
}

TEST(RegexLimitTallyTest, StaysTrippedAndNormalLinesResetTheRun) {
  RegexLimitTally tally;
  tally.noteTested(10'000);
  for (int i = 0; i < 15; ++i) EXPECT_FALSE(tally.noteOverLimit());
  tally.noteTested();
  EXPECT_EQ(tally.overInARow, 0u);
  for (int i = 0; i < 15; ++i) EXPECT_FALSE(tally.noteOverLimit());
  EXPECT_TRUE(tally.noteOverLimit());
  tally.noteTested(1'000'000);
  EXPECT_TRUE(tally.noteOverLimit());
  EXPECT_TRUE(tally.tripped);
}

}  // namespace
}  // namespace qv::scan

#include "sources/lines/StepReadChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qv {
namespace {

constexpr std::uint64_t kStep = 4 << 20;
constexpr int kEvery = static_cast<int>(StepReadChoice::kTryOtherEvery);
static_assert(StepReadChoice::kTryOtherAtMost == 8 * StepReadChoice::kTryOtherEvery);

// Runs `steps` steps whose ways cost what `mappedCost` and `readCost` say (nanoseconds a byte); gives
// the way each step took (true: mapped).
std::vector<bool> run(StepReadChoice& choice, int steps, double mappedCost, double readCost) {
  std::vector<bool> ways;
  for (int i = 0; i < steps; ++i) {
    const bool map = choice.mapNext();
    ways.push_back(map);
    choice.record(map, kStep, static_cast<std::uint64_t>((map ? mappedCost : readCost) * kStep));
  }
  return ways;
}

long mapped(const std::vector<bool>& ways) {
  return std::count(ways.begin(), ways.end(), true);
}

// Each way is tried once first; then the cheaper is taken, and the other is tried after kTryOtherEvery
// steps, then after twice as many steps each time it is found dearer still, up to kTryOtherAtMost.
TEST(StepReadChoiceTest, TakesTheCheaperWayAndTriesTheOtherLessOftenWhileItStaysDearer) {
  for (const bool mapCheaper : {true, false}) {
    const double mapCost = mapCheaper ? 0.05 : 0.2;
    StepReadChoice choice;
    EXPECT_EQ(run(choice, 2, mapCost, 0.1), (std::vector<bool>{true, false}));
    const auto ways = run(choice, 1200, mapCost, 0.1);
    std::vector<int> tries;  // the steps, counted from the first, that took the dearer way
    for (std::size_t i = 0; i < ways.size(); ++i) {
      if (ways[i] != mapCheaper) tries.push_back(static_cast<int>(i) + 3);
    }
    EXPECT_EQ(tries,
              (std::vector<int>{kEvery, 3 * kEvery, 7 * kEvery, 15 * kEvery, 23 * kEvery, 31 * kEvery}))
        << mapCheaper;
  }
}

// The way taken is left within two steps once it costs twice the other; the way not taken is taken from
// its first try on once it has become the cheaper. One slow step does not turn the choice.
TEST(StepReadChoiceTest, TurnsSoonAfterTheCostsDoButNotForOneSlowStep) {
  StepReadChoice choice;
  run(choice, 2 * kEvery, 0.05, 0.1);
  const auto risen = run(choice, 4, 0.2, 0.1);
  EXPECT_EQ(risen, (std::vector<bool>{true, true, false, false}));

  const auto fallen = run(choice, 2 * kEvery, 0.05, 0.1);
  const auto firstMap = std::find(fallen.begin(), fallen.end(), true);
  ASSERT_LT(firstMap - fallen.begin(), kEvery);
  EXPECT_EQ(mapped({firstMap, fallen.end()}), (fallen.end() - firstMap) - 1) << "only the one try of a read";

  ASSERT_TRUE(choice.mapNext());
  choice.record(true, kStep, static_cast<std::uint64_t>(0.15 * kStep));
  EXPECT_TRUE(choice.mapNext());
}

}  // namespace
}  // namespace qv

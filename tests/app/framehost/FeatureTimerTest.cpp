#include "app/framehost/FeatureTimer.h"

#include <gtest/gtest.h>

#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

TEST(FeatureTimerTest, AOneShotFiresOnceAndARepeatingOneUntilItIsStopped) {
  int once = 0;
  int repeated = 0;
  FeatureTimer oneShot(FeatureTimer::Kind::OneShot, [&] { ++once; });
  FeatureTimer repeating(FeatureTimer::Kind::Repeating, [&] { ++repeated; });
  EXPECT_FALSE(oneShot.isActive());
  EXPECT_EQ(oneShot.periodMs(), 0);

  oneShot.start(60'000);
  oneShot.start(1);  // a second start moves the one waiting
  EXPECT_EQ(oneShot.periodMs(), 1);
  repeating.start(1);
  ASSERT_TRUE(test::waitForQtCondition([&] { return once == 1 && repeated >= 3; }));
  EXPECT_FALSE(oneShot.isActive());
  EXPECT_EQ(once, 1);
  EXPECT_TRUE(repeating.isActive());
  repeating.stop();
  EXPECT_FALSE(repeating.isActive());
  EXPECT_EQ(repeating.periodMs(), 0);
}

TEST(FeatureTimerTest, ATimerGoneBeforeItsTimeNeverFires) {
  int fired = 0;
  {
    FeatureTimer timer(FeatureTimer::Kind::OneShot, [&] { ++fired; });
    timer.start(1);
  }
  FeatureTimer witness(FeatureTimer::Kind::OneShot, [] {});
  witness.start(20);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !witness.isActive(); }));
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace qv::app

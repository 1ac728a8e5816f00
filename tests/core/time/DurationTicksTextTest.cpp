#include "core/time/DurationTicksText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {
namespace {

TEST(DurationTicksTextTest, SecondsMinutesAndHours) {
  struct Case {
    std::int64_t seconds;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {0, u"0 s"},          {119, u"119 s"},         {120, u"2 min"},
      {150, u"2 min 30 s"}, {7199, u"119 min 59 s"}, {7200, u"2 h 0 min"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDurationTicks(c.seconds * 10'000'000), c.text) << c.seconds;
  // Whole seconds count: a part of a second is dropped.
  EXPECT_EQ(formatDurationTicks(15'000'000), u"1 s");
}

}  // namespace
}  // namespace qv

/*
 * Checks how a line rate is worded and which word a live state's number gets.
 */
#include "app/views/state/RateText.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(RateText, Bands) {
  const std::tuple<double, bool, std::u16string> cases[] = {
      {0, false, u"0 lines/s"},
      {-3, false, u"0 lines/s"},
      {2.0, false, u"2 lines/s"},
      {2.36, false, u"2.4 lines/s"},
      {9.96, false, u"10 lines/s"},
      {999.6, false, u"1,000 lines/s"},
      {1234.4, false, u"1,234 lines/s"},
      {12345, false, u"12.3K lines/s"},
      {2500000, false, u"2.50M lines/s"},
      {999500, false, u"1.00M lines/s"},
      {7, true, u"7 ln/s"},
  };
  // Rounding may lift a value: 9.96 reads 10 without a decimal, 999.6 reads 1,000, and 999500 is
  // already written in millions.
  for (const auto& [rate, compact, text] : cases) EXPECT_EQ(rateText(rate, compact), text) << rate;
}

TEST(RateText, LiveStateWords) {
  EXPECT_EQ(liveStateText(0), u"OPENING");
  EXPECT_EQ(liveStateText(6), u"ACCESS DENIED");
  EXPECT_EQ(liveStateText(7), u"ERROR");
  // Numbers on either side of the known states give an empty text.
  EXPECT_EQ(liveStateText(8), u"");
  EXPECT_EQ(liveStateText(-1), u"");
}

}  // namespace
}  // namespace qv::app

/*
 * Runs parseForcedDpi through a table in which 0 means no override; leading zeros pass at sixteen
 * characters in all ("0000000000000144" gives 144) but not at seventeen.
 */
#include "app/entry/ForcedDpi.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(ForcedDpiTest, OnlyWholeNumbersFrom96To480Override) {
  struct Case {
    std::string_view text;
    std::uint32_t dpi;
  };
  constexpr Case kCases[] = {
      {"96", 96},
      {"144", 144},
      {"480", 480},
      {"0000000000000144", 144},
      {"95", 0},
      {"481", 0},
      {"48", 0},
      {"960", 0},
      {"", 0},
      {"144x", 0},
      {" 144", 0},
      {"-144", 0},
      {"1.5", 0},
      {"99999999999999999999", 0},
      {"00000000000000144", 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(parseForcedDpi(c.text), c.dpi) << "'" << c.text << "'";
}

}  // namespace
}  // namespace qv::app

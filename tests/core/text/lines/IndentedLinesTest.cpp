#include "core/text/lines/IndentedLines.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(IndentedLines, ShareOfBlankAndIndentedLines) {
  EXPECT_DOUBLE_EQ(indentedLineShare({u"", u" at x", u"\tat y", u"2024 start"}), 0.75);
  EXPECT_DOUBLE_EQ(indentedLineShare({}), 0.0);
  EXPECT_DOUBLE_EQ(indentedLineShare({u"a", u"b"}), 0.0);
  // Only a leading space or tab counts; other white space does not.
  EXPECT_FALSE(isBlankOrIndented(u"\u00a0x"));
  EXPECT_FALSE(isBlankOrIndented(u"\rx"));
  EXPECT_TRUE(isBlankOrIndented(u"\t"));
}

}  // namespace
}  // namespace qv

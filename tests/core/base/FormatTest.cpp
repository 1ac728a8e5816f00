/*
 * Checks UTF-16 formatting with plain, zero-padded and fixed-precision fields.
 */
#include "core/base/Format.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FormatTest, FormatsUtf16PatternsAndArguments) {
  std::u16string name = u"caf\u00E9";
  EXPECT_EQ(format(u"{} of {}: {}", 3, 10, name), u"3 of 10: caf\u00E9");
  EXPECT_EQ(format(u"{:04}-{:02}", 7, 3), u"0007-03");
  // 2.25 is exact in binary, so the tie goes to the even digit, 2.2.
  EXPECT_EQ(format(u"{:8.1f}", 2.25), u"     2.2");
}

}  // namespace
}  // namespace qv

#include "search/results/RuleSetRedactor.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(RuleSetRedactorTest, AKeyBlockIsRedactedAcrossLinesAndEndsWithItsText) {
  auto redactor = makeBuiltinRedactor();
  ASSERT_NE(redactor, nullptr);
  std::u16string first = u"-----BEGIN PRIVATE KEY-----\r\nMIIEvQ\r\nabc";
  redactText(*redactor, first);
  EXPECT_EQ(first, u"-----BEGIN PRIVATE KEY-----\r\n[REDACTED:private-key]\r\n[REDACTED:private-key]");
  // The next hit is a text of its own: the block left open above does not swallow it.
  std::u16string next = u"user=bob password=hunter2";
  redactText(*redactor, next);
  EXPECT_EQ(next, u"user=bob password=[REDACTED:password-assignment]");
}

}  // namespace
}  // namespace qv

/*
 * Checks that a repeated option keeps its values in the order given, and that an option never
 * given yields an empty list.
 */
#include "cli/parse/ParsedArgs.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ParsedArgs, RepeatedOptionsKeepEveryValueInOrder) {
  cli::ParsedArgs args;
  args.add(u"provider", u"kernel");
  // Stands between the two providers to show that they need not be adjacent.
  args.add(u"level", u"error");
  args.add(u"provider", u"sshd");
  args.add(u"Provider", u"other");  // names compare exactly
  EXPECT_EQ(optionValuesOf(args, u"provider"), (std::vector<std::u16string>{u"kernel", u"sshd"}));
  EXPECT_EQ(args.value(u"level"), u"error");
  EXPECT_TRUE(optionValuesOf(args, u"missing").empty());
}

}  // namespace
}  // namespace qv

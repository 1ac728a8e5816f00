/*
 * Overfills one event past each limit, passes it through the built-in rules once, and checks what
 * protection masks, shortens or drops.
 */
#include "ai/trace/TraceEventProtection.h"

#include <gtest/gtest.h>

#include "ai/trace/TraceFixtures.h"

namespace qv {
namespace {

TEST(TraceEventProtectionTest, TextsAreMaskedAndCutAndListsKeepTheirFirstEntries) {
  auto protection = builtinProtectionRules();
  ASSERT_NE(protection, nullptr);
  TraceEvent event = test::tracedCall(u"inv-00000000000000a1", test::kTraceEpoch);
  event.args = {{u"query", std::u16string(500, u'a')}, {u"password", u"hunter2"}};
  // The limits checked below are 24 result pairs, 20 paths and 3 excerpts, so 30, 25 and 4 entries
  // each go over.
  for (int i = 0; i < 30; ++i) event.results.emplace_back(u"r", u"1");
  event.summary = u"login with Password=hunter2 failed";
  event.paths.assign(25, u"/var/log/app.log");
  event.excerpts = {u"1", u"2", u"3", u"4"};
  protectTraceEvent(event, *protection);
  ASSERT_EQ(event.args.size(), 2u);
  // The limit of 300 includes the dots: 297 of the 500 characters stay, followed by "...".
  EXPECT_EQ(event.args[0].second.size(), 300u);
  EXPECT_TRUE(event.args[0].second.ends_with(u"..."));
  EXPECT_EQ(event.args[1].second, u"***");
  EXPECT_EQ(event.results.size(), 24u);
  EXPECT_EQ(event.summary.find(u"hunter2"), std::u16string::npos);
  EXPECT_EQ(event.paths.size(), 20u);
  EXPECT_EQ(event.excerpts.size(), 3u);
}

}  // namespace
}  // namespace qv

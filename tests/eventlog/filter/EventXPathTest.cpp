/*
 * Turns EventFilter values into XPath text with buildEventXPath and compares the result, its error
 * and its timeInQuery flag with exact strings. A change of term order, quotes or brackets
 * therefore fails here even if the new query would choose the same events. Queries built from the
 * filter's parts come first, then input that must be refused, and last a query typed by the user,
 * which takes the place of those parts.
 */
#include "eventlog/filter/EventXPath.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "eventlog/filter/EventFilterText.h"

namespace qv {
namespace {

TEST(EventXPathTest, BuildsTheTermsOfLevelsProvidersIdsAndTime) {
  EventFilter filter;
  filter.levels = kEventLevelCritical | kEventLevelError;
  filter.providers = {u"Service Control Manager"};
  // Wanted ids and ranges form one group joined by "or". The minus makes 1000 an exclusion, which
  // stands outside that group and is joined by "and".
  filter.eventIds = u"7031, 7034-7036, -1000";
  const XPathBuild built = buildEventXPath(filter, std::nullopt, std::nullopt);
  EXPECT_EQ(built.error, u"");
  EXPECT_EQ(
      built.xpath,
      u"*[System[(Level=1 or Level=2) and Provider[@Name='Service Control Manager'] and (EventID=7031 or "
      u"(EventID>=7034 and EventID<=7036)) and EventID!=1000]]");
  EXPECT_FALSE(built.timeInQuery);

  struct Case {
    EventFilter filter;
    std::u16string xpath;
  };
  const std::int64_t tick2026 = 134'116'992'000'000'000;  // 2026-01-01T00:00:00Z
  // Information also asks for Level=0, a name with an apostrophe is put in double quotes, and a
  // lone id gets no brackets. The text "disk" adds no term, so the query stays "*".
  const Case cases[] = {
      {{kEventLevelsAll, {}, {}, {}, {}}, u"*"},
      {{0, {}, {}, u"disk", {}}, u"*"},
      {{kEventLevelInformation, {}, {}, {}, {}}, u"*[System[(Level=0 or Level=4)]]"},
      {{0, {u"it's", u"Disk"}, {}, {}, {}}, u"*[System[Provider[@Name=\"it's\" or @Name='Disk']]]"},
      {{0, {}, u"-7034-7036", {}, {}}, u"*[System[(EventID<7034 or EventID>7036)]]"},
      {{0, {}, u"5", {}, {}}, u"*[System[EventID=5]]"},
  };
  for (const Case& c : cases) EXPECT_EQ(buildEventXPath(c.filter, std::nullopt, std::nullopt).xpath, c.xpath);

  // Ticks are 100 ns long, so 10,000,000 of them move the end bound by exactly one second.
  const XPathBuild timed = buildEventXPath(EventFilter{}, tick2026, tick2026 + 10'000'000);
  EXPECT_EQ(timed.xpath,
            u"*[System[TimeCreated[@SystemTime>='2026-01-01T00:00:00.000Z' and "
            u"@SystemTime<='2026-01-01T00:00:01.000Z']]]");
  EXPECT_TRUE(timed.timeInQuery);
  EXPECT_EQ(buildEventXPath(EventFilter{}, std::nullopt, tick2026).xpath,
            u"*[System[TimeCreated[@SystemTime<='2026-01-01T00:00:00.000Z']]]");
}

TEST(EventXPathTest, RefusesWhatCannotBeQueried) {
  EventFilter providers;
  for (int i = 0; i < 33; ++i) providers.providers.push_back(u"p" + utf8ToUtf16(std::to_string(i)));
  EXPECT_EQ(buildEventXPath(providers, std::nullopt, std::nullopt).error, u"at most 32 providers");
  providers.providers.resize(32);
  EXPECT_EQ(buildEventXPath(providers, std::nullopt, std::nullopt).error, u"");
  // An XPath 1.0 literal has no escape for its own quote, so a name holding both kinds of quote
  // cannot be written.
  EXPECT_EQ(buildEventXPath(EventFilter{0, {u"a'b\"c"}, {}, {}, {}}, std::nullopt, std::nullopt).error,
            u"the provider name 'a'b\"c' cannot be queried");
  EXPECT_EQ(buildEventXPath(EventFilter{0, {}, u"65536", {}, {}}, std::nullopt, std::nullopt).error,
            u"Event ID: '65536' is not an event ID (0-65535)");
}

TEST(EventXPathTest, AUsersXPathIsCheckedAndKeptWithoutTheTime) {
  const auto userBuild = [](std::u16string xpath) {
    EventFilter filter;
    filter.levels = kEventLevelError;  // replaced by the user's query
    filter.xpath = std::move(xpath);
    // Both time bounds are given here, yet they must not reach the user's query; timeInQuery stays
    // false to say so.
    return buildEventXPath(filter, 1, 2);
  };
  const XPathBuild kept = userBuild(u"  *[System[Level=2]]\n");
  EXPECT_EQ(kept.xpath, u"*[System[Level=2]]");
  EXPECT_FALSE(kept.timeInQuery);
  EXPECT_EQ(userBuild(u"*[System[\tLevel=2]]").error, u"");
  EXPECT_EQ(userBuild(u"   ").error, u"the XPath query is empty");
  EXPECT_EQ(userBuild(u"*[System]\x01").error, u"the XPath query contains a control character");
  EXPECT_EQ(userBuild(u"<QueryList/>").error,
            u"a structured query (<QueryList>) is not supported here - use the XPath of one Select, like "
            u"*[System[Level=2]]");
  // A row of stars is no valid XPath but passes: this check is about length, and the limit itself
  // is still allowed.
  EXPECT_EQ(userBuild(std::u16string(kMaxEventXPathLength, u'*')).error, u"");
  EXPECT_EQ(userBuild(std::u16string(kMaxEventXPathLength + 1, u'*')).error,
            u"the XPath query is longer than 32,768 characters");
}

}  // namespace
}  // namespace qv

/*
 * Compiles XPath queries and evaluates them against one parsed event, then checks that queries
 * built from a filter compile and that unsupported or broken ones are refused with a reason.
 * Compiling and matching are separate steps, so one document serves many queries.
 */
#include "eventlog/xml/EventXPathMatch.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "eventlog/filter/EventXPath.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

constexpr std::u16string_view kQueriedEvent =
    u"<Event xmlns='ns'><System><Provider Name='Sysmon'/><EventID>7</EventID><Level>4</Level>"
    u"<TimeCreated SystemTime='2024-03-01T10:00:00.1234567Z'/></System>"
    u"<EventData><Data Name='Image'>C:\\a.exe</Data></EventData></Event>";

struct Case {
  std::u16string xpath;
  bool matches;
};

TEST(EventXPathMatchTest, MatchesTheQueriesOfFiltersAndUsers) {
  // The event's time has seven decimals and the query's three: .1234567 is later than .123, so
  // ">=" holds. A path to an element that does not exist is false, not an error.
  const Case cases[] = {
      {u"*", true},
      {u"*[System[Level=4]]", true},
      {u"*[System[(Level=2 or Level=3)]]", false},
      {u"*[System[Provider[@Name='Sysmon' or @Name='x'] and (EventID>=5 and EventID<=9)]]", true},
      {u"*[System[EventID!=7]]", false},
      {u"*[System[TimeCreated[@SystemTime>='2024-03-01T10:00:00.123Z']]]", true},
      {u"*[System[TimeCreated[@SystemTime<='2024-03-01T09:59:59.999Z']]]", false},
      {u"*[EventData[Data[@Name='Image']='C:\\a.exe']]", true},
      {u"Event/System/Level=4", true},
      {u"*[not(System[Level=4])]", false},
      {u"*[System/Missing]", false},
  };
  EventXmlDocument doc;
  ASSERT_TRUE(parseEventXml(kQueriedEvent, doc));
  for (const Case& c : cases) {
    const auto match = EventXPathMatch::compile(c.xpath);
    ASSERT_TRUE(match) << toUtf8(c.xpath) << ": " << toUtf8(test::problemOf(match));
    ASSERT_NE(*match, nullptr) << toUtf8(c.xpath);
    EXPECT_EQ((*match)->matches(doc), c.matches) << toUtf8(c.xpath);
  }
}

TEST(EventXPathMatchTest, EveryQueryAFilterBuildsCompiles) {
  EventFilter filter;
  filter.levels = 0b1100;
  // The apostrophe is the hard part: it would end a literal in single quotes, so the built query
  // has to quote this name another way.
  filter.providers = {u"Sysmon", u"O'Brien"};
  filter.eventIds = u"1-10, -5, 7";
  const XPathBuild built = buildEventXPath(filter, 133'000'000'000'000'000, 134'000'000'000'000'000);
  // Checked first, so that the compiler is given a query that was really built.
  ASSERT_TRUE(built.error.empty());
  const auto match = EventXPathMatch::compile(built.xpath);
  EXPECT_TRUE(match) << toUtf8(test::problemOf(match)) << " in " << toUtf8(built.xpath);
}

TEST(EventXPathMatchTest, RefusesWhatItCannotEvaluate) {
  // In order: an unsupported function, a missing bracket, an unterminated literal, an empty
  // predicate, and text after a complete query.
  for (std::u16string_view xpath : {u"*[System[timediff(@SystemTime) <= 86400000]]", u"*[System[Level=4]",
                                    u"*[System[Level='4]]]", u"*[", u"*[System[Level=4]] junk"}) {
    const auto match = EventXPathMatch::compile(xpath);
    EXPECT_FALSE(match) << toUtf8(xpath);
    EXPECT_FALSE(test::problemOf(match).empty()) << toUtf8(xpath);
  }
}

}  // namespace
}  // namespace qv

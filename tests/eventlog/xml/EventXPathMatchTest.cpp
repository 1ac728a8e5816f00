#include "eventlog/xml/EventXPathMatch.h"

#include <gtest/gtest.h>

#include "eventlog/filter/EventXPath.h"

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
  std::u16string error;
  ASSERT_TRUE(parseEventXml(kQueriedEvent, doc, error));
  for (const Case& c : cases) {
    const auto match = EventXPathMatch::compile(c.xpath, error);
    ASSERT_NE(match, nullptr) << std::string(c.xpath.begin(), c.xpath.end());
    EXPECT_EQ(match->matches(doc), c.matches) << std::string(c.xpath.begin(), c.xpath.end());
  }
}

TEST(EventXPathMatchTest, EveryQueryAFilterBuildsCompiles) {
  EventFilter filter;
  filter.levels = 0b1100;
  filter.providers = {u"Sysmon", u"O'Brien"};
  filter.eventIds = u"1-10, -5, 7";
  const XPathBuild built = buildEventXPath(filter, 133'000'000'000'000'000, 134'000'000'000'000'000);
  ASSERT_TRUE(built.error.empty());
  std::u16string error;
  EXPECT_NE(EventXPathMatch::compile(built.xpath, error), nullptr)
      << std::string(error.begin(), error.end()) << " in "
      << std::string(built.xpath.begin(), built.xpath.end());
}

TEST(EventXPathMatchTest, RefusesWhatItCannotEvaluate) {
  for (std::u16string_view xpath : {u"*[System[timediff(@SystemTime) <= 86400000]]", u"*[System[Level=4]",
                                    u"*[System[Level='4]]]", u"*[", u"*[System[Level=4]] junk"}) {
    std::u16string error;
    EXPECT_EQ(EventXPathMatch::compile(xpath, error), nullptr) << std::string(xpath.begin(), xpath.end());
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace qv

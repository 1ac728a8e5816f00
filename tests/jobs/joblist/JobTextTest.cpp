/*
 * Pins the wording of job texts: how a long text is shortened to a limit counted in UTF-16 units,
 * and which names enum values get. The first test runs a table through cutJobText and also checks
 * that no result exceeds its limit. The second casts numbers to the enum types to reach the
 * fallback names.
 */
#include <gtest/gtest.h>

#include <string>

#include "jobs/joblist/JobEnums.h"
#include "jobs/joblist/JobText.h"

namespace qv {
namespace {

std::u16string repeatedJobUnit(std::size_t count, char16_t unit = u'a') {
  return std::u16string(count, unit);
}

TEST(JobTextTest, CutsLongTextsToTheLimitWithAnEllipsis) {
  struct Case {
    const char* label;
    std::u16string text;
    std::size_t limit;
    std::u16string expected;
  };
  // Index 156 is the 157th unit. At limit 160 the cut keeps 157 units plus three dots, so it would
  // end on the high surrogate; the expected text drops that too and is 159 units long.
  std::u16string highAt157 = repeatedJobUnit(161);
  highAt157[156] = 0xD83D;
  highAt157[157] = 0xDE00;
  // Here the pair sits at 155 and 156, so 157 kept units end just after it and nothing more is
  // dropped.
  std::u16string pairBeforeCut = repeatedJobUnit(161);
  pairBeforeCut[155] = 0xD83D;
  pairBeforeCut[156] = 0xDE00;
  const Case cases[] = {
      {"empty", u"", 160, u""},
      {"exactly the limit", repeatedJobUnit(160), 160, repeatedJobUnit(160)},
      {"one over", repeatedJobUnit(161), 160, repeatedJobUnit(157) + u"..."},
      {"157th opens a pair", highAt157, 160, repeatedJobUnit(156) + u"..."},
      {"whole pair before the cut", pairBeforeCut, 160, pairBeforeCut.substr(0, 157) + u"..."},
      {"via", u"mcp-http-and-a-very-long-channel-name", 32, u"mcp-http-and-a-very-long-chan..."},
      {"limit without room for dots", u"abcdef", 2, u"ab"},
  };
  for (const Case& c : cases) {
    const std::u16string cut = cutJobText(c.text, c.limit);
    EXPECT_EQ(cut, c.expected) << c.label;
    EXPECT_LE(cut.size(), c.limit) << c.label;
  }
}

TEST(JobTextTest, NamesEveryValueAndFallsBackOutsideTheTables) {
  EXPECT_EQ(jobTypeName(JobType::Hash), u"hash");
  EXPECT_EQ(jobTypeName(JobType::Index), u"index");
  EXPECT_EQ(jobTypeName(static_cast<JobType>(8)), u"other");
  EXPECT_EQ(jobStatusName(JobStatus::Incomplete), u"incomplete");
  EXPECT_EQ(jobStatusName(static_cast<JobStatus>(9)), u"running");
  EXPECT_EQ(jobRequesterName(JobRequester::AiClient), u"aiClient");
  EXPECT_EQ(jobRequesterName(JobRequester::Varnek), u"varnek");
  EXPECT_EQ(jobScopeKindName(JobScopeKind::None), u"");
  EXPECT_EQ(jobScopeKindName(JobScopeKind::SearchResults), u"searchResults");
  EXPECT_EQ(jobScopeKindName(JobScopeKind::Archive), u"archive");
  EXPECT_EQ(jobRefKindName(JobRefKind::SavedSearch), u"savedSearch");
  EXPECT_EQ(jobRefKindName(JobRefKind::Folder), u"folder");
  EXPECT_EQ(jobRefKindName(static_cast<JobRefKind>(200)), u"");
  EXPECT_TRUE(jobStatusActive(JobStatus::Queued));
  EXPECT_FALSE(jobStatusActive(JobStatus::Completed));
  EXPECT_TRUE(jobStatusFinished(JobStatus::Incomplete));
  EXPECT_FALSE(jobStatusFinished(static_cast<JobStatus>(6)));
}

}  // namespace
}  // namespace qv

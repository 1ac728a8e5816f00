#include "search/regex/RegexWorkbench.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

TEST(RegexWorkbench, ListsMatchesWithGroupsUpToTheMaximum) {
  auto result = testRegex(u"(?<key>[a-z])=(\\d)?", true, u"a=1 b= c=3", 2, false);
  ASSERT_TRUE(result.valid);
  EXPECT_EQ(result.groupCount, 2u);
  ASSERT_EQ(result.matches.size(), 2u);
  EXPECT_TRUE(result.truncated);
  EXPECT_TRUE(result.failure.empty());

  const auto& first = result.matches[0];
  EXPECT_EQ(first.begin, 0u);
  EXPECT_EQ(first.end, 3u);
  ASSERT_EQ(first.groups.size(), 2u);
  EXPECT_EQ(first.groups[0].name, u"key");
  EXPECT_TRUE(first.groups[0].set);
  EXPECT_EQ(first.groups[1].name, u"");
  EXPECT_TRUE(first.groups[1].set);
  EXPECT_EQ(first.groups[1].begin, 2u);

  const auto& second = result.matches[1];
  EXPECT_EQ(second.begin, 4u);
  EXPECT_FALSE(second.groups[1].set);  // the optional digit took no part
}

TEST(RegexWorkbench, EmptyMatchesAreCountedAndStepOverWholeCharacters) {
  auto result = testRegex(u"x*", true, u"a\U0001F600b", 10, false);
  ASSERT_TRUE(result.valid);
  EXPECT_TRUE(result.matches.empty());
  EXPECT_EQ(result.emptyMatches, 4u);  // before a, before the emoji, before b, at the end
  EXPECT_FALSE(result.truncated);

  auto mixed = testRegex(u"a*", true, u"baab", 10, false);
  ASSERT_EQ(mixed.matches.size(), 1u);
  EXPECT_EQ(mixed.matches[0].begin, 1u);
  EXPECT_EQ(mixed.matches[0].end, 3u);
  EXPECT_EQ(mixed.emptyMatches, 3u);  // at 0, at 3 and at the end
}

TEST(RegexWorkbench, InvalidPatternsAndFailures) {
  auto invalid = testRegex(u"(abc", true, u"abc", 10, false);
  EXPECT_FALSE(invalid.valid);
  EXPECT_EQ(invalid.errorPosition, 4u);
  EXPECT_EQ(invalid.error.rfind(u"Invalid regular expression at position 4: ", 0), 0u)
      << toUtf8(invalid.error);
  EXPECT_TRUE(invalid.matches.empty());

  EXPECT_FALSE(testRegex(u"(?<n>a)|(?<n>b)", true, u"b", 10, false).valid);
  auto duplicates = testRegex(u"(?<n>a)|(?<n>b)", true, u"b", 10, true);
  ASSERT_TRUE(duplicates.valid);
  ASSERT_EQ(duplicates.matches.size(), 1u);
  EXPECT_EQ(duplicates.matches[0].groups[1].name, u"n");
  EXPECT_TRUE(duplicates.matches[0].groups[1].set);

  auto failing = testRegex(u"x|(a+)+$", true, u"x aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", 10, false);
  ASSERT_TRUE(failing.valid);
  EXPECT_EQ(failing.matches.size(), 1u);  // what was found before the failure stays
  EXPECT_EQ(failing.failure, u"Regex complexity limit exceeded on a line - simplify the pattern");
}

TEST(RegexWorkbench, DialectDescriptor) {
  RegexDialectInfo info = regexDialectInfo();
  EXPECT_EQ(info.id, u"varnek-regex-1");
  EXPECT_EQ(info.engine, u"PCRE2");
  EXPECT_EQ(info.mode, u"UTF + UCP");
  EXPECT_EQ(info.version.rfind(u"10.", 0), 0u) << toUtf8(info.version);
  EXPECT_EQ(info.version.find(u' '), std::u16string::npos);
}

}  // namespace
}  // namespace qv

// One test run of the tester over a sample: positions in lines and in the sample, groups, empty matches,
// the match allowance, limits hit on a line, whole records, protection rules and custom formats; and the
// status line built from a result.

#include <gtest/gtest.h>

#include <string>

#include "app/regexworkbench/RegexTestRun.h"

namespace qv::app {
namespace {

RegexTest lineTest(std::u16string pattern, std::u16string sample,
                   RegexTestTarget target = RegexTestTarget::searchLine) {
  RegexTest test;
  test.target = target;
  test.pattern = std::move(pattern);
  test.sample = std::move(sample);
  test.replacement = u"***";
  return test;
}

TEST(RegexTestRunTest, LineMatchesCarryTheirPlaceGroupsAndSamplePositions) {
  // CR LF, a lone CR and a lone LF all end a line.
  const RegexTest test = lineTest(u"(?<user>[a-z]+)=(\\d+)?", u"abc=1\r\nx=\rid=42\nzz=");
  const RegexTestResult result = runTest(test);
  ASSERT_TRUE(result.valid);
  EXPECT_EQ(result.groupCount, 2u);
  ASSERT_EQ(result.matches.size(), 4u);
  const RegexTestMatch& first = result.matches[0];
  EXPECT_EQ(regexMatchWhere(first), u"line 1, 1-5");
  EXPECT_EQ(first.text, u"abc=1");
  EXPECT_EQ(regexMatchGroups(first, false), u"user=abc  \u00B7  2=1");
  const RegexTestMatch& third = result.matches[2];
  EXPECT_EQ(third.beginLine, 3u);
  // Counted in the whole sample: abc=1 takes 0-4, CR LF 5-6, x= 7-8 and the lone CR 9, so id=42
  // begins at 10. The end, 15, is exclusive, while regexMatchWhere counts columns from 1 and
  // includes the last one.
  EXPECT_EQ(third.sampleBegin, 10u);
  EXPECT_EQ(third.sampleEnd, 15u);
  // The optional (\d+)? finds no digit after x=. A group that took no part is named as such, which
  // keeps it apart from one that matched empty text.
  EXPECT_EQ(regexMatchGroups(result.matches[1], false), u"user=x  \u00B7  2 (did not take part)");
  EXPECT_EQ(regexMatchWhere(result.matches[3]), u"line 4, 1-3");
  EXPECT_EQ(regexStatusText(test, result).substr(0, 40), u"Valid - 4 matches on 4 lines, 2 groups. ");
}

TEST(RegexTestRunTest, StatusCountsMatchesLinesAndEmptyMatches) {
  struct Case {
    std::u16string pattern;
    std::u16string sample;
    std::u16string statusStart;
  };
  // The line count is given only once matches lie on more than one line: "ab ab" has two matches
  // on one line and gets none.
  const Case cases[] = {
      {u"abc", u"abc", u"Valid - 1 match. "},
      {u"ab", u"ab ab", u"Valid - 2 matches. "},
      {u"ab", u"ab\nab", u"Valid - 2 matches on 2 lines. "},
      {u"q", u"ab", u"Valid - no match in the sample. "},
      // "b*" matches "bb" once and the empty string before every other character and at the end.
      {u"b*", u"abba", u"Valid - 1 match; 3 empty matches - never a result. "},
      {u"(", u"abc", u"Invalid: "},
  };
  for (const Case& c : cases) {
    const RegexTest test = lineTest(c.pattern, c.sample);
    const RegexTestResult result = runTest(test);
    const std::u16string status = regexStatusText(test, result);
    EXPECT_EQ(status.substr(0, c.statusStart.size()), c.statusStart)
        << std::string(status.begin(), status.end());
    // No match and empty matches are ordinary answers; of these cases only the pattern that does
    // not compile is a problem.
    EXPECT_EQ(regexStatusIsProblem(test, result), c.statusStart == u"Invalid: ");
  }
  // An empty pattern gets a hint instead of a verdict, and a default result is enough for it, with
  // no run.
  const RegexTest empty = lineTest(u"", u"abc");
  EXPECT_EQ(regexStatusText(empty, RegexTestResult{}),
            u"Type a pattern - it is tested on the sample text below as you type.");
  EXPECT_FALSE(regexStatusIsProblem(empty, RegexTestResult{}));
}

TEST(RegexTestRunTest, AtMost500MatchesAreListedOverAllLines) {
  std::u16string sample;
  for (int line = 0; line < 300; ++line) sample += u"x x\n";
  const RegexTest test = lineTest(u"x", sample);
  const RegexTestResult result = runTest(test);
  EXPECT_EQ(result.matches.size(), 500u);
  EXPECT_TRUE(result.truncated);
  EXPECT_NE(regexStatusText(test, result).find(u" (the first ones are listed)"), std::u16string::npos);
}

TEST(RegexTestRunTest, ACatastrophicPatternEndsWithTheLimitNoteAndTheOtherLinesAreTested) {
  // The closing b makes $ fail for each way of splitting the a's into groups, 2^39 of them for 40
  // letters, so backtracking runs into the engine's limit. The third line is just as hard, but the
  // note names only the first.
  const std::u16string hard = std::u16string(40, u'a') + u"b";
  const RegexTest test = lineTest(u"(a+)+$", hard + u"\naa\n" + hard);
  const RegexTestResult result = runTest(test);
  ASSERT_TRUE(result.valid);
  EXPECT_EQ(
      result.note,
      u"Regex complexity limit exceeded on a line - simplify the pattern (line 1; the other lines are still "
      u"tested, as a search does)");
  ASSERT_EQ(result.matches.size(), 1u);
  EXPECT_EQ(result.matches[0].beginLine, 2u);
  EXPECT_NE(regexStatusText(test, result).find(u"\r\nRegex complexity limit exceeded"), std::u16string::npos);
}

TEST(RegexTestRunTest, WholeRecordMatchesSpanLinesAndAlertsCutTheRecord) {
  // The pattern's \n matches although the sample has CR LF: the record joins its lines with LF
  // alone. Sample positions still count both characters, so "two" begins at 5, "three" at 10, and
  // the match ends at 13, after "thr".
  const RegexTest test = lineTest(u"two\\nthr", u"one\r\ntwo\r\nthree", RegexTestTarget::searchRecord);
  const RegexTestResult result = runTest(test);
  ASSERT_EQ(result.matches.size(), 1u);
  EXPECT_EQ(regexMatchWhere(result.matches[0]), u"2:1 - 3:3");
  EXPECT_EQ(result.matches[0].sampleBegin, 5u);
  EXPECT_EQ(result.matches[0].sampleEnd, 13u);
  EXPECT_EQ(regexDisplayText(result.matches[0].text), u"two\\nthr");

  // END begins right behind the first 1,048,576 characters. The alert run does not see it, as its
  // record is cut short; the search run reads on and finds it.
  const std::u16string longRecord = std::u16string(1'048'576, u'x') + u"END";
  EXPECT_EQ(runTest(lineTest(u"END", longRecord, RegexTestTarget::alertRecord)).matches.size(), 0u);
  EXPECT_EQ(runTest(lineTest(u"END", longRecord, RegexTestTarget::searchRecord)).matches.size(), 1u);
}

TEST(RegexTestRunTest, AProtectionRuleReplacesItsSecretGroupAndPreviewsTheSample) {
  RegexTest test = lineTest(u"token=(?<secret>\\w+)|key:(?<secret>\\w+)", u"token=abc ok\nkey:xyz",
                            RegexTestTarget::protectionRule);
  test.replacement = u"###";
  const RegexTestResult result = runTest(test);
  ASSERT_TRUE(result.valid) << std::string(result.error.begin(), result.error.end());
  EXPECT_TRUE(result.ruleProblem.empty());
  ASSERT_EQ(result.matches.size(), 2u);
  EXPECT_EQ(regexMatchGroups(result.matches[0], true).substr(0, 13), u"replaced: abc");
  EXPECT_EQ(result.matches[1].replaced, u"xyz");
  ASSERT_TRUE(result.preview.has_value());
  EXPECT_EQ(result.preview->find(u"abc"), std::u16string::npos);
  EXPECT_EQ(result.preview->find(u"xyz"), std::u16string::npos);
  EXPECT_NE(result.preview->find(u"ok"), std::u16string::npos);
}

TEST(RegexTestRunTest, CustomFormatsUseTheirOwnDialect) {
  // Look-behind is refused in this dialect, while the leading (?i) and the named group below are
  // accepted.
  const RegexTestResult lookBehind = runTest(lineTest(u"(?<=a)b", u"ab", RegexTestTarget::customFormat));
  EXPECT_FALSE(lookBehind.valid);
  EXPECT_FALSE(lookBehind.error.empty());

  const RegexTestResult named =
      runTest(lineTest(u"(?i)(?<word>abc)", u"xABC abc", RegexTestTarget::customFormat));
  ASSERT_TRUE(named.valid);
  EXPECT_EQ(named.dialect, u"ECMAScript (PCRE2) - custom formats");
  ASSERT_EQ(named.matches.size(), 2u);
  EXPECT_EQ(regexMatchGroups(named.matches[0], false), u"word=ABC");
}

TEST(RegexTestRunTest, DisplayTextShowsLineBreaksAndIsCut) {
  EXPECT_EQ(regexDisplayText(u"a\r\nb"), u"a\\nb");
  // The cut keeps 200 characters and adds the three dots on top, 203 in all.
  const std::u16string shown = regexDisplayText(std::u16string(250, u'z'));
  EXPECT_EQ(shown, std::u16string(200, u'z') + u"...");
}

}  // namespace
}  // namespace qv::app

#include "core/problems/ProblemList.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

Problem report(std::u16string key, std::uint8_t severity = kProblemWarning, std::u16string text = u"text") {
  Problem problem;
  problem.key = std::move(key);
  problem.severity = severity;
  problem.description = std::move(text);
  return problem;
}

TEST(ProblemListTest, ASameKeyRefreshesItsEntryAndCountsTheReports) {
  ProblemList list;
  const std::uint64_t first = list.add(report(u"missing|/a.log", kProblemWarning, u"gone"), 100);
  list.add(report(u"other"), 150);
  Problem again = report(u"missing|/a.log", kProblemError, u"not accessible");
  again.file = u"/a.log";
  again.target = {ProblemTargetKind::Reveal, u"/a.log", std::nullopt};
  EXPECT_EQ(list.add(again, 200), first);
  EXPECT_EQ(list.add(report(u"missing|/a.log", kProblemError, u"not accessible"), 300), first);

  ASSERT_EQ(list.size(), 2u);
  const Problem& entry = list.entries().front();
  EXPECT_EQ(entry.id, first);
  EXPECT_EQ(entry.count, 3u);
  EXPECT_EQ(entry.firstSeen, 100);
  EXPECT_EQ(entry.lastSeen, 300);
  EXPECT_EQ(entry.severity, kProblemError);
  // The latest report's fields replace the earlier ones, the empty file and target included.
  EXPECT_EQ(entry.file, u"");
  EXPECT_EQ(entry.target.kind, ProblemTargetKind::None);
  EXPECT_EQ(describeProblem(entry), u"not accessible (3 times)");
  EXPECT_EQ(describeProblem(list.entries().back()), u"text");
  EXPECT_EQ(list.errorCount(), 1u);
  EXPECT_EQ(list.warningCount(), 1u);
}

TEST(ProblemListTest, ADismissedKeyStaysRefusedUntilItsCauseWentAway) {
  ProblemList list;
  const std::uint64_t id = list.add(report(u"open|/x"), 1);
  const std::uint64_t revision = list.changes();
  EXPECT_TRUE(list.dismiss(id));
  EXPECT_FALSE(list.dismiss(id));
  EXPECT_GT(list.changes(), revision);
  EXPECT_TRUE(list.empty());

  const std::uint64_t beforeRefused = list.changes();
  EXPECT_EQ(list.add(report(u"open|/x"), 2), 0u);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.changes(), beforeRefused);

  // Resolved: the next report is a new entry with a new id.
  EXPECT_TRUE(list.remove(u"open|/x"));
  EXPECT_FALSE(list.remove(u"open|/x"));
  const std::uint64_t back = list.add(report(u"open|/x"), 3);
  EXPECT_GT(back, id);
  EXPECT_EQ(list.entries().front().count, 1u);
}

TEST(ProblemListTest, RemovingByPrefixTakesEntriesAndDismissalsOfThatPrefixOnly) {
  ProblemList list;
  list.add(report(u"rule|a"), 1);
  const std::uint64_t b = list.add(report(u"rule|b"), 1);
  list.add(report(u"alertdef|c"), 1);
  list.add(report(u"rulebook"), 1);
  list.dismiss(b);
  EXPECT_EQ(list.removeByPrefix(u"rule|"), 1u);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list.contains(u"alertdef|c"));
  EXPECT_TRUE(list.contains(u"rulebook"));
  // The dismissal went with the prefix: the rule's next report is listed.
  EXPECT_NE(list.add(report(u"rule|b"), 2), 0u);
  const std::uint64_t revision = list.changes();
  EXPECT_EQ(list.removeByPrefix(u"none|"), 0u);
  EXPECT_EQ(list.changes(), revision);
}

TEST(ProblemListTest, AFullListDropsItsOldestEntry) {
  ProblemList list;
  for (int i = 0; i < 501; ++i) list.add(report(u"p|" + utf8ToUtf16(std::to_string(i))), i);
  EXPECT_EQ(list.size(), 500u);
  EXPECT_EQ(list.dropped(), 1u);
  EXPECT_EQ(list.entries().front().id, 2u);
  EXPECT_EQ(list.entries().back().id, 501u);
}

TEST(ProblemListTest, TheViewOrderPutsErrorsFirstThenTheLatestReport) {
  ProblemList list;
  list.add(report(u"error", kProblemError), 10);
  list.add(report(u"warning-old"), 20);
  list.add(report(u"warning-new"), 30);
  list.add(report(u"tie-a"), 40);
  list.add(report(u"tie-b"), 40);
  std::vector<std::u16string> keys;
  for (const Problem& row : problemsInViewOrder(list.entries())) keys.push_back(row.key);
  EXPECT_EQ(keys,
            (std::vector<std::u16string>{u"error", u"tie-a", u"tie-b", u"warning-new", u"warning-old"}));

  // A warning reported again moves to the top of its group.
  list.add(report(u"warning-old"), 50);
  EXPECT_EQ(problemsInViewOrder(list.entries())[1].key, u"warning-old");
}

TEST(ProblemListTest, SourceAndSeverityNames) {
  EXPECT_EQ(problemSourceName(0), u"File");
  EXPECT_EQ(problemSourceName(6), u"Shell Integration");
  EXPECT_EQ(problemSourceName(7), u"Application");
  EXPECT_EQ(problemSourceName(200), u"Application");
  EXPECT_EQ(problemSeverityName(kProblemError), u"Error");
  EXPECT_EQ(problemSeverityName(2), u"Warning");
}

}  // namespace
}  // namespace qv

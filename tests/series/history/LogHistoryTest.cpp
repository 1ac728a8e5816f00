/*
 * Checks how a folder listing becomes an ordered log history, from oldest to newest. A
 * SeriesFolderScan is opened for one log name, receives the folder's names through offerName, and
 * is then passed to listLogHistory, or to seriesPatternList for the file masks. The history comes
 * out as numbered, dated or none, and the tests compare its generation names in order along with
 * the copies it left out. Two tests use thousands of names to reach the size limits.
 */
#include "series/history/LogHistory.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// The log itself is not offered here, so a test must list it in folder when the folder is meant to
// hold it. A chosen text that does not parse leaves pattern empty, and the scan then runs as if
// nothing had been chosen.
SeriesFolderScan scanOfFolder(std::u16string_view log, std::initializer_list<std::u16string_view> folder,
                              const char16_t* chosen = nullptr) {
  std::optional<NamePattern> pattern;
  if (chosen) pattern = parseNamePattern(chosen);
  SeriesFolderScan scan = scanSeriesFolder(log, pattern);
  for (const auto name : folder) scan.offerName(name);
  return scan;
}

// Keeps the order of the generations, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::string> generationNames(const LogHistory& history) {
  std::vector<std::string> names;
  for (const LogGeneration& g : history.generations) names.push_back(toUtf8(g.name));
  return names;
}

std::vector<std::string> maskTexts(std::u16string_view name) {
  std::vector<std::string> masks;
  for (const auto& mask : seriesPatternList(scanSeriesFolder(name, std::nullopt)))
    masks.push_back(toUtf8(mask));
  return masks;
}

TEST(LogHistoryTest, TheMasksFollowWhatTheNameShows) {
  EXPECT_EQ(maskTexts(u"app.log.2.gz"), (std::vector<std::string>{"app.log*", "app.log.*"}));
  EXPECT_EQ(maskTexts(u"app.log"), (std::vector<std::string>{"app.log*", "app*", "*app.log*"}));
  // The second mask puts a star in place of the date, and the third is the fixed name left when
  // the date and its separator are dropped.
  EXPECT_EQ(maskTexts(u"app_2026-10-14.log"),
            (std::vector<std::string>{"app_2026-10-14.log*", "app_*.log*", "app.log"}));
  const SeriesFolderScan chosen = scanSeriesFolder(u"x_20261014.txt", parseNamePattern(u"x_{YYYYMMDD}.txt"));
  EXPECT_EQ(chosen.candidatePatterns.size(), 1u);
  EXPECT_EQ(seriesPatternList(chosen)[1], u"x_*.txt*");
  // Neither 0 nor a seven-digit number counts as a rotation number, so these names have no
  // numbered base.
  EXPECT_TRUE(scanSeriesFolder(u"app.log.0", std::nullopt).numberedBase.empty());
  EXPECT_TRUE(scanSeriesFolder(u"app.log.1234567", std::nullopt).numberedBase.empty());
}

// The order is numeric: 10 comes before 2 and 1, and the base without a number is the newest. For
// number 1 the plain file wins and its .gz is recorded as skipped, while app.log.2.gz stays
// because it has no plain twin.
TEST(LogHistoryTest, ANumberedHistoryRunsFromTheHighestNumberToTheBase) {
  const LogHistory history = listLogHistory(
      scanOfFolder(u"app.log", {u"app.log", u"app.log.1", u"app.log.1.gz", u"app.log.2.gz", u"app.log.10",
                                u"app.log.0", u"app.log.1234567", u"other.log"}));
  EXPECT_EQ(history.kind, LogHistory::Kind::Numbered);
  EXPECT_EQ(history.seriesText, u"app.log");
  EXPECT_EQ(generationNames(history),
            (std::vector<std::string>{"app.log.10", "app.log.2.gz", "app.log.1", "app.log"}));
  EXPECT_EQ(history.skippedCopies, std::vector<std::u16string>{u"app.log.1.gz"});
  EXPECT_EQ(history.skippedCopyCount, 1u);
  EXPECT_TRUE(history.generations.back().isLogItself);
}

TEST(LogHistoryTest, ARotatedFileUsesItsBaseOnlyWhenTheBaseHasAHistory) {
  const LogHistory fromThird =
      listLogHistory(scanOfFolder(u"app.log.3", {u"app.log", u"app.log.1", u"app.log.2", u"app.log.3"}));
  EXPECT_EQ(fromThird.seriesText, u"app.log");
  EXPECT_EQ(fromThird.generations.size(), 4u);
  // Here 8080 belongs to the log's own name. The folder shows no history for "server", but
  // server.8080.1 makes server.8080 a base itself.
  const LogHistory port = listLogHistory(scanOfFolder(u"server.8080", {u"server.8080", u"server.8080.1"}));
  EXPECT_EQ(port.kind, LogHistory::Kind::Numbered);
  EXPECT_EQ(port.seriesText, u"server.8080");
}

// The names are offered newest first and must come out by date and time: 23:59 on the 14th
// precedes 00:01 on the 15th.
TEST(LogHistoryTest, ADatedHistoryIsOrderedByWhatItsNamesHold) {
  const LogHistory history = listLogHistory(scanOfFolder(
      u"app_20261015_0001.log", {u"app_20261015_0001.log", u"app_20261014_2359.log", u"notes.txt"}));
  EXPECT_EQ(history.kind, LogHistory::Kind::Dated);
  EXPECT_EQ(generationNames(history),
            (std::vector<std::string>{"app_20261014_2359.log", "app_20261015_0001.log"}));
  ASSERT_TRUE(history.pattern);
  EXPECT_EQ(history.seriesText, history.pattern->text());
}

TEST(LogHistoryTest, AFixedCurrentNameEndsTheDatedHistoryOfItsRenamedFiles) {
  const LogHistory history = listLogHistory(scanOfFolder(
      u"app.log", {u"app.log", u"app-2026-10-13_22-00.log", u"app-2026-10-14_23-00.log.gz", u"other.log"}));
  EXPECT_EQ(history.kind, LogHistory::Kind::Dated);
  EXPECT_EQ(generationNames(history),
            (std::vector<std::string>{"app-2026-10-13_22-00.log", "app-2026-10-14_23-00.log.gz", "app.log"}));
  EXPECT_TRUE(history.generations.back().isCurrent);
  EXPECT_TRUE(history.generations.back().isLogItself);
  EXPECT_EQ(history.currentName, u"app.log");
  EXPECT_EQ(history.seriesText, u"app-{YYYY-MM-DD}_{HH-mm}.log");
}

// Both histories hold one generation, so kind is what tells a chosen series from a lone dated
// file.
TEST(LogHistoryTest, OneDatedNameIsAHistoryOnlyWhenChosen) {
  const LogHistory alone = listLogHistory(scanOfFolder(u"app_2026-10-14.log", {u"app_2026-10-14.log"}));
  EXPECT_EQ(alone.kind, LogHistory::Kind::None);
  EXPECT_EQ(generationNames(alone), std::vector<std::string>{"app_2026-10-14.log"});
  const LogHistory chosen =
      listLogHistory(scanOfFolder(u"app_2026-10-14.log", {u"app_2026-10-14.log"}, u"app_{YYYY-MM-DD}.log"));
  EXPECT_EQ(chosen.kind, LogHistory::Kind::Dated);
  EXPECT_EQ(chosen.generations.size(), 1u);
}

TEST(LogHistoryTest, CompressedCopiesOfOneDateCountOnceAndTheGzipIsRead) {
  const LogHistory history = listLogHistory(scanOfFolder(
      u"app-2026-12-01.log", {u"app-2026-12-01.log", u"app-2026-12-02.log.gz", u"app-2026-12-02.log.zst"}));
  EXPECT_EQ(history.kind, LogHistory::Kind::Dated);
  EXPECT_EQ(generationNames(history),
            (std::vector<std::string>{"app-2026-12-01.log", "app-2026-12-02.log.gz"}));
  EXPECT_EQ(history.skippedCopies, std::vector<std::u16string>{u"app-2026-12-02.log.zst"});
}

TEST(LogHistoryTest, ALongHistoryKeepsItsNewestAndItsCurrentName) {
  // Months of 28 days keep every generated date valid and increasing with i. For i = 501 this
  // gives 2021-06-26, and for i = 2499 it gives 2027-06-08.
  const auto dailyName = [](int i) {
    return asciiToUtf16(
        fmt::format("app-{:04}-{:02}-{:02}.log", 2020 + i / (28 * 12), i / 28 % 12 + 1, i % 28 + 1));
  };
  SeriesFolderScan scan = scanSeriesFolder(u"app.log", std::nullopt);
  scan.offerName(u"app.log");
  for (int i = 0; i < 2'500; ++i) scan.offerName(dailyName(i));
  const LogHistory history = listLogHistory(scan);
  EXPECT_EQ(history.kind, LogHistory::Kind::Dated);
  EXPECT_TRUE(history.trimmed);
  // The size must be asserted before the index size() - 2 is used below. With one place taken by
  // app.log, 1,999 dated names remain, which are i = 501 to 2499.
  ASSERT_EQ(history.generations.size(), LogHistory::kMaxGenerations);
  EXPECT_TRUE(history.generations.back().isCurrent);
  // The current file is one of the 2,000 kept.
  EXPECT_EQ(history.generations.front().name, dailyName(501));
  EXPECT_EQ(history.generations[history.generations.size() - 2].name, dailyName(2'499));
}

// The two names that matter arrive after 15,000 unrelated ones and before 6,000 more, so keeping
// just the first or the last names offered would lose them.
TEST(LogHistoryTest, AnOverfullListingKeepsTheNamesThatRankFirst) {
  SeriesFolderScan scan = scanSeriesFolder(u"app.log", std::nullopt);
  for (int i = 0; i < 15'000; ++i) scan.offerName(asciiToUtf16(fmt::format("app.{}.txt", i)));
  scan.offerName(u"app.log.2");
  scan.offerName(u"app.log");
  for (int i = 15'000; i < 21'000; ++i) scan.offerName(asciiToUtf16(fmt::format("app.{}.txt", i)));
  EXPECT_TRUE(scan.namesThinned);
  EXPECT_LE(scan.candidateNames.size(), SeriesFolderScan::kMaxCandidateNames);
  const LogHistory history = listLogHistory(scan);
  EXPECT_TRUE(history.namesThinned);
  EXPECT_EQ(generationNames(history), (std::vector<std::string>{"app.log.2", "app.log"}));
}

}  // namespace
}  // namespace qv

/*
 * Feeds small folder listings into a SeriesEvidence and checks what analyseSeriesNames concludes.
 * The evidence starts from a reference name, with or without a chosen pattern, and takes in the
 * folder's names through addName before the analysis reads it. A verdict holds either a decided
 * pattern or a reason text, which is compared word for word.
 */
#include "series/evidence/SeriesVerdict.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Adding the reference again does not raise the match count: fromName has counted it already, so a
// folder with no other name gives matches == 1.
SeriesVerdict verdictOfFolder(std::u16string_view reference,
                              std::initializer_list<std::u16string_view> names) {
  SeriesEvidence evidence = SeriesEvidence::fromName(reference);
  evidence.addName(reference);  // a folder lists the reference name too
  for (const auto name : names) evidence.addName(name);
  return analyseSeriesNames(evidence);
}

TEST(SeriesVerdictTest, ALoneNameIsDecidedByItsOwnReading) {
  const SeriesVerdict verdict = verdictOfFolder(u"app_2026-10-14.log", {});
  ASSERT_EQ(verdict.outcome, SeriesVerdict::Outcome::Decided);
  EXPECT_EQ(verdict.pattern->text(), u"app_{YYYY-MM-DD}.log");
  EXPECT_EQ(verdict.certainty, 2);
  EXPECT_FALSE(verdict.confirmedByFolder);
  EXPECT_EQ(verdict.matches, 1u);
  EXPECT_FALSE(verdict.newestName);
}

// The last group goes from 001 to 002 while the date stays 20261014, which marks it as the
// counter. The later date then outranks the higher counter, so 20261015.001 is newest.
TEST(SeriesVerdictTest, ACounterThatChangesWithinADateIsTheCounter) {
  const SeriesVerdict verdict =
      verdictOfFolder(u"app.log.20261014.001", {u"app.log.20261014.002", u"app.log.20261015.001"});
  ASSERT_EQ(verdict.outcome, SeriesVerdict::Outcome::Decided) << toUtf8(verdict.reason);
  EXPECT_EQ(verdict.pattern->text(), u"app.log.{YYYYMMDD}.{N}");
  EXPECT_EQ(verdict.certainty, 2);
  EXPECT_TRUE(verdict.confirmedByFolder);
  EXPECT_EQ(verdict.newestName, u"app.log.20261015.001");
}

TEST(SeriesVerdictTest, AnImpliedCounterIsChosenWhenTheFolderShowsIt) {
  const SeriesVerdict verdict = verdictOfFolder(u"log20261014.txt", {u"log20261014_001.txt"});
  ASSERT_EQ(verdict.outcome, SeriesVerdict::Outcome::Decided) << toUtf8(verdict.reason);
  EXPECT_EQ(verdict.pattern->text(), u"log{YYYYMMDD}_{N}.txt");
  ASSERT_FALSE(verdict.alternatives.empty());
  EXPECT_EQ(verdict.alternatives.front(), *verdict.pattern);
  // Before the decision the implied-counter readings are no alternatives.
  const SeriesVerdict alone = verdictOfFolder(u"log20261014.txt", {});
  EXPECT_EQ(alone.alternatives.size(), 1u);
}

// In the last case 14 cannot be a month, so 14-10-2026 reads only as day-first and 10-14-2026 only
// as month-first, and the two names contradict each other.
TEST(SeriesVerdictTest, UndecidedFoldersSayWhy) {
  const struct {
    const char16_t* reference;
    // The backing array of each list lives as long as cases, because it is brace-initialised in
    // place. A case copied out of this scope would refer to dead storage.
    std::initializer_list<std::u16string_view> names;
    const char16_t* reason;
  } cases[] = {
      {u"a-20261014-b-20261101.log",
       {u"a-20261015-b-20261101.log", u"a-20261014-b-20261102.log"},
       u"more than one date in the name changes between the files"},
      {u"a-20261014-b-20261101.log",
       {},
       u"more than one date in the name - the folder does not show which one rotates"},
      {u"app_14-10-2026.log",
       {u"app_10-14-2026.log"},
       u"names in this folder read as month-first dates (MM-DD-YYYY) - day-first is not certain"},
  };
  for (const auto& c : cases) {
    const SeriesVerdict verdict = verdictOfFolder(c.reference, c.names);
    EXPECT_EQ(verdict.outcome, SeriesVerdict::Outcome::Undecided) << toUtf8(c.reference);
    EXPECT_EQ(verdict.reason, c.reason) << toUtf8(c.reference);
    EXPECT_FALSE(verdict.pattern);
  }
}

TEST(SeriesVerdictTest, AChosenPatternTheNameDoesNotFitHasNoReading) {
  SeriesEvidence evidence = SeriesEvidence::fromPattern(u"app.log", *parseNamePattern(u"app_{YYYYMMDD}.log"));
  const SeriesVerdict verdict = analyseSeriesNames(evidence);
  EXPECT_EQ(verdict.outcome, SeriesVerdict::Outcome::NoReading);
  EXPECT_EQ(verdict.reason, u"the name does not fit the chosen pattern");
  EXPECT_TRUE(verdict.alternatives.empty());
  EXPECT_EQ(analyseSeriesNames(SeriesEvidence::fromName(u"app.log")).reason, u"no calendar date in the name");
}

// namesSeen counts both addName calls, while the one match is the reference itself. The long name
// starts with a later date, yet valuesChange stays false.
TEST(SeriesVerdictTest, TheReferenceInAnotherCaseAndOverlongNamesOnlyCountAsSeen) {
  SeriesEvidence evidence = SeriesEvidence::fromName(u"app_2026-10-14.log");
  evidence.addName(u"APP_2026-10-14.LOG");
  evidence.addName(u"app_2026-10-15.log" + std::u16string(600, u'x'));
  EXPECT_EQ(evidence.namesSeen, 2u);
  EXPECT_EQ(evidence.hypotheses[0].matches, 1u);
  EXPECT_FALSE(evidence.hypotheses[0].valuesChange);
}

// 10-5 and 10-05 are the same day, so the text decides: '0' sorts before '5'. The winner is added
// second, so arrival order does not settle the tie.
TEST(SeriesVerdictTest, OfTwoEqualNewerNamesTheOneSortingFirstIsNewest) {
  const auto pattern = parseNamePattern(u"app_{YYYY-MM-DD}.log");
  SeriesEvidence evidence = SeriesEvidence::fromPattern(u"app_2026-10-04.log", *pattern);
  evidence.addName(u"app_2026-10-5.log");
  evidence.addName(u"app_2026-10-05.log");  // the same day, and sorts first
  evidence.addName(u"app_2026-10-03.log");
  const SeriesVerdict verdict = analyseSeriesNames(evidence);
  EXPECT_EQ(verdict.newestName, u"app_2026-10-05.log");
  EXPECT_EQ(verdict.matches, 4u);
  EXPECT_EQ(verdict.newestValues.day, verdict.values.day + 1);
}

}  // namespace
}  // namespace qv

#include "series/readings/NameReading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

std::int32_t readingDayOf(int year, int month, int day) {
  return static_cast<std::int32_t>(daysFromCivil(year, month, day));
}

std::vector<std::string> readingTexts(std::u16string_view name) {
  std::vector<std::string> texts;
  for (const NameReading& reading : readingsOfName(name)) texts.push_back(toUtf8(reading.pattern.text()));
  return texts;
}

TEST(NameReadingsTest, AnIisNameHasItsOneReading) {
  const auto readings = readingsOfName(u"u_ex261108.log");
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0].pattern.text(), u"u_ex{YYMMDD}.log");
  EXPECT_EQ(readings[0].certainty, 2);
  EXPECT_EQ(readings[0].day, readingDayOf(2026, 11, 8));

  const auto hourly = readingsOfName(u"u_ex26110509.log");
  ASSERT_EQ(hourly.size(), 1u);
  EXPECT_EQ(hourly[0].pattern.text(), u"u_ex{YYMMDD}{HH}.log");
  EXPECT_EQ(hourly[0].secondOfDay, 9 * 3600);

  // Seven digits, or month 13, is no IIS name; six digits alone are no date under the general rules.
  EXPECT_FALSE(iisReading(u"u_ex2611081.log"));
  EXPECT_TRUE(readingsOfName(u"u_ex261308.log").empty());
}

TEST(NameReadingsTest, ANumberAfterTheDateIsReadBothAsLiteralAndAsCounter) {
  const auto readings = readingsOfName(u"app.log.20261014.001");
  ASSERT_EQ(readings.size(), 2u);
  EXPECT_EQ(readings[0].pattern.text(), u"app.log.{YYYYMMDD}.001");
  EXPECT_EQ(readings[1].pattern.text(), u"app.log.{YYYYMMDD}.{N}");
  EXPECT_EQ(readings[1].counter, 1u);
  EXPECT_EQ(readings[0].certainty, 2);
  EXPECT_EQ(readings[1].certainty, 2);
}

TEST(NameReadingsTest, ADateGluedToAWordIsProbableAndImpliesACounter) {
  const auto readings = readingsOfName(u"log20261014.txt");
  EXPECT_EQ(readingTexts(u"log20261014.txt"),
            (std::vector<std::string>{"log{YYYYMMDD}.txt", "log{YYYYMMDD}_{N}.txt", "log{YYYYMMDD}-{N}.txt",
                                      "log{YYYYMMDD}.{N}.txt"}));
  EXPECT_EQ(readings[0].certainty, 1);
  EXPECT_FALSE(readings[0].impliedCounter);
  EXPECT_TRUE(readings[1].impliedCounter);
}

TEST(NameReadingsTest, AWeakTimeIsAlsoReadAsACounter) {
  const auto readings = readingsOfName(u"app_20261014_2300.log");
  ASSERT_FALSE(readings.empty());
  EXPECT_EQ(readings[0].pattern.text(), u"app_{YYYYMMDD}_{HHmm}.log");
  EXPECT_EQ(readings[0].secondOfDay, 23 * 3600);
  const auto fromTime =
      std::find_if(readings.begin(), readings.end(), [](const NameReading& r) { return r.counterFromTime; });
  ASSERT_NE(fromTime, readings.end());
  EXPECT_EQ(fromTime->pattern.text(), u"app_{YYYYMMDD}_{N}.log");
  EXPECT_EQ(fromTime->counter, 2300u);
  EXPECT_EQ(fromTime->secondOfDay, -1);
}

TEST(NameReadingsTest, NamesWithoutACalendarDateHaveNoReadings) {
  for (const std::u16string name : {u"app_1762729200.log", u"server01", u"10-14-2026.log", u""}) {
    EXPECT_TRUE(readingsOfName(name).empty()) << toUtf8(name);
  }
  EXPECT_TRUE(readingsOfName(std::u16string(501, u'a') + u"_20261014.log").empty());
}

TEST(NameReadingsTest, SeparatedDatesTakeTheirCertaintyFromTheirShape) {
  const auto yearFirst = readingsOfName(u"2026-10-14-api.log");
  ASSERT_FALSE(yearFirst.empty());
  EXPECT_EQ(yearFirst[0].pattern.text(), u"{YYYY-MM-DD}-api.log");
  EXPECT_EQ(yearFirst[0].certainty, 2);

  const auto dayAbove12 = readingsOfName(u"app_14.10.2026.log");
  ASSERT_FALSE(dayAbove12.empty());
  EXPECT_EQ(dayAbove12[0].pattern.text(), u"app_{DD.MM.YYYY}.log");
  EXPECT_EQ(dayAbove12[0].certainty, 2);
  const auto dayUpTo12 = readingsOfName(u"app_10.11.2026.log");
  ASSERT_FALSE(dayUpTo12.empty());
  EXPECT_EQ(dayUpTo12[0].certainty, 1);
  EXPECT_EQ(dayUpTo12[0].day, readingDayOf(2026, 11, 10));
}

TEST(NameReadingsTest, TwoDatesGiveReadingsOfBothAndTheListStopsAt24) {
  const auto readings = readingsOfName(u"copy-20261014-of-20261101.log");
  std::vector<int> indexes;
  for (const NameReading& r : readings) indexes.push_back(r.dateIndex);
  EXPECT_NE(std::find(indexes.begin(), indexes.end(), 0), indexes.end());
  EXPECT_NE(std::find(indexes.begin(), indexes.end(), 1), indexes.end());

  std::u16string crowded = u"20261014";
  for (int i = 0; i < 30; ++i) crowded += u"-" + asciiToUtf16(std::to_string(i + 1));
  EXPECT_EQ(readingsOfName(crowded).size(), NameReading::kMaxReadings);
}

TEST(NameReadingsTest, APatternImpliesTheFixedCurrentNameOfItsLibrary) {
  const struct {
    const char16_t* pattern;
    const char16_t* current;
  } cases[] = {
      {u"app-{YYYY-MM-DD}_{HH-mm}.log", u"app.log"},
      {u"{YYYYMMDD}_app.log", u"app.log"},
      {u"app_{YYYY-MM-DD}_{N}.log", u"app.log"},
      {u"app{YYYYMMDD}.log", u""},       // no separator before the date
      {u"{YYYYMMDD}.1", u""},            // no letter left
      {u"app_{YYYYMMDD}x{N}.log", u""},  // a word between the variable parts
  };
  for (const auto& c : cases) {
    const auto pattern = parseNamePattern(c.pattern);
    ASSERT_TRUE(pattern) << toUtf8(c.pattern);
    EXPECT_EQ(pattern->impliedCurrentName(), c.current) << toUtf8(c.pattern);
  }
}

}  // namespace
}  // namespace qv

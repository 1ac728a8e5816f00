// The Search Results list sorted by a column: stable, ties in the session's order, and the whole
// comparison reversed when descending.

#include <gtest/gtest.h>

#include <vector>

#include "app/searchresults/ResultSort.h"

namespace qv::app {
namespace {

// Checks the order a column sort gives by reading back each row's resultIndex afterwards. The
// tests number rows by their place in the input, so an expected list names rows by where they
// started. A row holds its source as a number, which the sort's callback looks up in the fixture's
// two sources, so that number must be 0 or 1.
class ResultSortTest : public ::testing::Test {
 protected:
  ResultRow row(std::uint64_t index, std::int32_t source, std::int64_t line, const char16_t* preview = u"") {
    ResultRow made;
    made.resultIndex = index;
    made.source = source;
    made.lineNumber = line;
    made.preview = preview;
    return made;
  }
  // Takes the rows by value, so a test can sort one const list several times from the same start.
  std::vector<std::uint64_t> order(std::vector<ResultRow> rows, ResultColumn column, bool ascending) {
    sortResultRows(
        rows, [this](std::int32_t i) -> const ResultSource& { return sources[static_cast<size_t>(i)]; },
        column, ascending);
    std::vector<std::uint64_t> indexes;
    for (const ResultRow& r : rows) indexes.push_back(r.resultIndex);
    return indexes;
  }

  static ResultSource source(const char16_t* name, const char16_t* folder) {
    ResultSource made;
    made.name = name;
    made.pathText = folder;
    return made;
  }

  std::vector<ResultSource> sources{source(u"file10.log", u"/b"), source(u"file2.log", u"/A")};
};

TEST_F(ResultSortTest, RowsWithoutALineComeFirstAscendingAndLastDescendingWithTiesInServiceOrder) {
  const std::vector<ResultRow> rows = {row(0, 0, 7), row(1, 0, kNoLine), row(2, 0, 3), row(3, 0, kNoLine),
                                       row(4, 0, 7)};
  EXPECT_EQ(order(rows, ResultColumn::line, true), (std::vector<std::uint64_t>{1, 3, 2, 0, 4}));
  EXPECT_EQ(order(rows, ResultColumn::line, false), (std::vector<std::uint64_t>{4, 0, 2, 3, 1}));
}

TEST_F(ResultSortTest, SourcesSortInNaturalOrderAndMatchesIgnoringCase) {
  const std::vector<ResultRow> rows = {row(0, 0, 1, u"beta"), row(1, 1, 1, u"Alpha"), row(2, 0, 1, u"alpha")};
  // Row 1 is in file2.log, which precedes file10.log because 2 is less than 10 as a number; rows 0
  // and 2 share a source and keep their index order.
  EXPECT_EQ(order(rows, ResultColumn::source, true), (std::vector<std::uint64_t>{1, 0, 2}));
  EXPECT_EQ(order(rows, ResultColumn::match, true), (std::vector<std::uint64_t>{1, 2, 0}));
  EXPECT_EQ(order(rows, ResultColumn::path, true), (std::vector<std::uint64_t>{1, 0, 2}));
}

TEST_F(ResultSortTest, TimesOfDayAndDatesSortByTheirTextCodeUnitByCodeUnit) {
  ResultRow dated = row(0, 0, 1);
  dated.time = {TimeKind::local, *ticksFromParts(2026, 10, 6, 23, 0, 0, 0)};
  ResultRow ofDay = row(1, 0, 1);
  ofDay.time = {TimeKind::timeOfDay, 3 * 36'000'000'000LL};
  ResultRow none = row(2, 0, 1);
  EXPECT_EQ(order({dated, ofDay, none}, ResultColumn::time, true), (std::vector<std::uint64_t>{2, 1, 0}));
}

}  // namespace
}  // namespace qv::app

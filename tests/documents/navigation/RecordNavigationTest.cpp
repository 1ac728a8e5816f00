/*
 * Checks how a step to a neighbouring record, or a request by offset, line or search text, becomes
 * a move, a status text or a warning. Steps go through recordStepOutcome, in one test with a real
 * scanner feeding it through adjacentRecordStart. Requests go through planRequestPosition, which
 * gets the file size, a line lookup and, in the last test, a check that all lines are counted.
 * Both lookups are stubs, so a miss, a read error or a count that finishes midway can be produced
 * at will.
 */
#include "documents/navigation/RecordNavigation.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "documents/records/RecordFraming.h"
#include "support/records/RecordTestSupport.h"
#include "support/search/ScannerFixture.h"

namespace qv {
namespace {

TEST(RecordNavigation, StepOutcomes) {
  const NavigationOutcome next = recordStepOutcome(RecordStep{42, true}, true);
  EXPECT_TRUE(next.move);
  EXPECT_EQ(next.start, 42u);
  EXPECT_TRUE(next.status.empty());

  // A default RecordStep means nothing was found. That is an ordinary end, so there is a status
  // but no warning; the second argument picks the wording for the last or the first record.
  const NavigationOutcome last = recordStepOutcome(RecordStep{}, true);
  EXPECT_FALSE(last.move);
  EXPECT_FALSE(last.warning);
  EXPECT_EQ(last.status, u"This is the last record so far.");
  EXPECT_EQ(recordStepOutcome(RecordStep{}, false).status, u"This is the first record.");

  // A failed read keeps the position as well, but warns. Just the prefix is compared, which leaves
  // the wording of the error after it free.
  const NavigationOutcome failed = recordStepOutcome(
      Result<RecordStep>(makeError(ErrorKind::IoError, "LineScanner::readBytes: short read")), true);
  EXPECT_FALSE(failed.move);
  EXPECT_TRUE(failed.warning);
  EXPECT_TRUE(failed.status.starts_with(u"The record could not be read: ")) << toUtf8(failed.status);
}

// Next on the last record of a growing file stays; once a new record arrives, Next moves to it.
TEST(RecordNavigation, NextFollowsAGrowingFile) {
  test::ScannerFixture f("first\nsecond\n");
  const FormatContext text = test::contextFor(kFormatText);
  auto step = [&](std::uint64_t at) {
    return recordStepOutcome(adjacentRecordStart(f.scanner, text, at, true, f.scratch), true);
  };
  // "first\n" takes bytes 0 to 5, so 6 is the start of "second", the last record at this point.
  EXPECT_EQ(step(6).status, u"This is the last record so far.");
  f.append("third");
  const NavigationOutcome moved = step(6);
  EXPECT_TRUE(moved.move);
  // "second\n" takes bytes 6 to 12, which puts the new record at 13. It counts although no line
  // break ends it yet.
  EXPECT_EQ(moved.start, 13u);
}

TEST(RecordNavigation, RequestPositions) {
  constexpr std::uint64_t kGiB = 1ull << 30;
  const LineOffsetLookup lines = [](std::uint64_t line) -> Result<std::optional<std::uint64_t>> {
    if (line == 7) return makeError(ErrorKind::IoError, "read");
    if (line <= 50'000) return std::optional<std::uint64_t>(line * 10);
    return std::optional<std::uint64_t>();
  };
  auto request = [](std::optional<std::uint64_t> offset, std::optional<std::uint64_t> length,
                    std::optional<std::uint64_t> line, std::u16string searchText) {
    PositionRequest made;
    made.offset = offset;
    made.length = length;
    made.line = line;
    made.searchText = std::move(searchText);
    return made;
  };
  struct Case {
    PositionRequest request;
    bool move;
    std::uint64_t start, end;
    std::u16string status;
    bool find, scrollToStart;
  };
  const Case cases[] = {
      {request(8 * kGiB, {}, {}, u""), true, kGiB, kGiB, u"", false, false},
      {request(100, 20, {}, u""), true, 100, 120, u"", false, false},
      {request(kGiB - 5, 20, {}, u""), true, kGiB - 5, kGiB, u"", false, false},
      {request({}, {}, 12, u""), true, 120, 120, u"", false, false},
      {request({}, {}, 2'000'000, u""), false, 0, 0,
       u"Line 2,000,000 is not available yet (the line index is still being built, or the file is shorter).",
       false, false},
      {request({}, {}, 7, u""), false, 0, 0,
       u"Line 7 is not available yet (the line index is still being built, or the file is shorter).", false,
       false},
      {request({}, {}, {}, u"timeout"), false, 0, 0, u"", true, true},
      {request({}, {}, 3, u"timeout"), true, 30, 30, u"", true, false},
  };
  for (const Case& c : cases) {
    const PositionPlan plan = planRequestPosition(c.request, kGiB, lines);
    EXPECT_EQ(plan.position.move, c.move) << toUtf8(c.status);
    EXPECT_EQ(plan.position.start, c.start);
    EXPECT_EQ(plan.position.end, c.end);
    EXPECT_EQ(plan.position.status, c.status);
    EXPECT_EQ(plan.position.warning, !c.status.empty());
    EXPECT_EQ(plan.find, c.find);
    EXPECT_EQ(plan.scrollToStart, c.scrollToStart);
  }
}

// A line is refused only when the index had counted every line before the lookup missed it. The
// worker may finish counting while the lookup runs: that miss is waited for, and the next plan finds it.
TEST(RecordNavigation, ALineIsRefusedOnlyWhenTheCountWasCompleteBeforeTheLookup) {
  constexpr std::u16string_view kPastEnd =
      u"Line 9 is not available yet (the line index is still being built, or the file is shorter).";
  bool counted = false;
  bool finishDuringLookup = false;
  Result<std::optional<std::uint64_t>> busy = std::optional<std::uint64_t>();
  const LineOffsetLookup lines = [&](std::uint64_t line) -> Result<std::optional<std::uint64_t>> {
    // Taken before the count is completed below, so the lookup that finishes the count still
    // misses its line.
    const bool known = counted && line <= 3;
    if (finishDuringLookup) counted = true;
    if (!busy) return busy;
    return known ? std::optional<std::uint64_t>((line - 1) * 6) : std::nullopt;
  };
  const LinesCounted complete = [&] { return counted; };
  PositionRequest second;
  second.line = 2;
  PositionRequest ninth;
  ninth.line = 9;

  finishDuringLookup = true;
  PositionPlan plan = planRequestPosition(second, 19, lines, complete);
  EXPECT_TRUE(plan.waitForLine);
  EXPECT_FALSE(plan.position.move);
  EXPECT_EQ(plan.position.status, u"");
  ASSERT_TRUE(counted);

  plan = planRequestPosition(second, 19, lines, complete);
  EXPECT_FALSE(plan.waitForLine);
  EXPECT_TRUE(plan.position.move);
  EXPECT_EQ(plan.position.start, 6u);

  plan = planRequestPosition(ninth, 19, lines, complete);
  EXPECT_FALSE(plan.waitForLine);
  EXPECT_EQ(plan.position.status, kPastEnd);

  // A read that waits for its share is planned again even with every line counted; a failed read is not.
  busy = makeError(ErrorKind::ShareBusy, "share");
  EXPECT_TRUE(planRequestPosition(second, 19, lines, complete).waitForLine);
  busy = makeError(ErrorKind::IoError, "read");
  EXPECT_FALSE(planRequestPosition(second, 19, lines, complete).waitForLine);
}

}  // namespace
}  // namespace qv

/*
 * Runs the width fitting of status fields on plain numbers, with no widget or font involved. Each
 * call to `fitStatusFields` leaves its outcome in `state.last`, in the order of the fields given,
 * and returns whether that outcome differs from the one before. The state also remembers widths
 * between calls, so a test that needs a fresh start uses a new one.
 */
#include "app/status/StatusFieldFit.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::app {
namespace {

// A compact width of 0 means the field has no shorter text, and a priority of 0 means it is never
// hidden.
MeasuredStatusField field(std::int32_t id, int text, int compact = 0, std::int32_t priority = 0) {
  MeasuredStatusField measured;
  measured.id = id;
  measured.text = text;
  measured.compactText = compact;
  measured.hidePriority = priority;
  return measured;
}

std::vector<int> widthsOf(const StatusFitState& state) {
  std::vector<int> widths;
  for (const StatusFieldFit& fit : state.last) widths.push_back(fit.width);
  return widths;
}

TEST(StatusFieldFitTest, AFieldKeepsItsWidestTextUntilItsMemoryIsCleared) {
  StatusFitState state;
  EXPECT_TRUE(fitStatusFields(state, {field(2, 120)}, 1000));
  EXPECT_FALSE(fitStatusFields(state, {field(2, 60)}, 1000)) << "a shorter text keeps the width";
  EXPECT_EQ(widthsOf(state), std::vector<int>{120});
  state = StatusFitState{};
  fitStatusFields(state, {field(2, 60)}, 1000);
  EXPECT_EQ(widthsOf(state), std::vector<int>{60});
}

TEST(StatusFieldFitTest, TheSamplesBoundTheWidth) {
  StatusFitState state;
  MeasuredStatusField narrow = field(3, 40);
  narrow.minSample = 90;
  MeasuredStatusField wide = field(6, 300);
  wide.minSample = 80;
  wide.maxSample = 150;
  MeasuredStatusField capByMinimum = field(7, 300);
  capByMinimum.minSample = 200;
  capByMinimum.maxSample = 150;
  fitStatusFields(state, {narrow, wide, capByMinimum}, 1000);
  // 40 is raised to its minimum of 90 and 300 is cut to its maximum of 150. Where the two bounds
  // cross, the minimum wins: 300 becomes 200, not 150.
  EXPECT_EQ(widthsOf(state), (std::vector<int>{90, 150, 200}));
}

TEST(StatusFieldFitTest, EveryCompactTextIsTakenBeforeAnyFieldIsHidden) {
  StatusFitState state;
  // 300 wanted; the two compact texts save 100 and then the row fits.
  fitStatusFields(state, {field(2, 100, 50, 5), field(3, 100, 50, 0), field(4, 100, 0, 3)}, 200);
  ASSERT_EQ(state.last.size(), 3u);
  EXPECT_TRUE(state.last[0].compact);
  EXPECT_TRUE(state.last[1].compact);
  EXPECT_FALSE(state.last[2].compact);
  for (const StatusFieldFit& fit : state.last) EXPECT_FALSE(fit.hidden);
  // An exact fit is enough: 50 + 50 + 100 equals the 200 available, so no field has to go, not
  // even the one with priority 5.
  EXPECT_EQ(widthsOf(state), (std::vector<int>{50, 50, 100}));
}

TEST(StatusFieldFitTest, FieldsGoHighestPriorityFirstAndPriorityZeroNeverGoes) {
  // The row wants 400. At 399 one field of priority 5 goes, the earlier of the two, leaving 300;
  // at 250 the other follows, leaving 200; at 150 the field of priority 3 goes too, leaving 100.
  const std::vector<MeasuredStatusField> fields = {field(1, 100, 0, 3), field(2, 100, 0, 5),
                                                   field(3, 100, 0, 5), field(4, 100, 0, 0)};
  struct Case {
    int available;
    std::vector<bool> hidden;
  };
  for (const Case& c : std::vector<Case>{{400, {false, false, false, false}},
                                         {399, {false, true, false, false}},
                                         {250, {false, true, true, false}},
                                         {150, {true, true, true, false}},
                                         {0, {true, true, true, false}}}) {
    // A new state for each case keeps the widths remembered from one case out of the next.
    StatusFitState state;
    fitStatusFields(state, fields, c.available);
    std::vector<bool> hidden;
    for (const StatusFieldFit& fit : state.last) hidden.push_back(fit.hidden);
    EXPECT_EQ(hidden, c.hidden) << "available " << c.available;
    // Even with 0 available the last field keeps its full width, so the row can end up wider than
    // its space.
    EXPECT_EQ(state.last[3].width, 100);
  }
}

TEST(StatusFieldFitTest, TheResultDiffersWhenTheFieldsChange) {
  StatusFitState state;
  EXPECT_TRUE(fitStatusFields(state, {field(2, 100)}, 1000));
  EXPECT_FALSE(fitStatusFields(state, {field(2, 100)}, 1000));
  EXPECT_TRUE(fitStatusFields(state, {field(2, 100, 0, 1), field(3, 10)}, 1000));
  // The fields want 110 and have 50, so the one with priority 1 is hidden and the call reports a
  // change though its input fields are the same.
  EXPECT_TRUE(fitStatusFields(state, {field(2, 100, 0, 1), field(3, 10)}, 50)) << "hidden now";
}

}  // namespace
}  // namespace qv::app

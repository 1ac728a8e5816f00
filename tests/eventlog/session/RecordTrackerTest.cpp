/*
 * Checks how live event records are told apart from a history read before them, and how a set of
 * pending ids is ordered and trimmed. A tracker gets its history first and then one live record at
 * a time, and each verdict can depend on the records classified before it.
 */
#include "eventlog/session/RecordTracker.h"

#include <gtest/gtest.h>

#include "eventlog/session/PendingMessageSet.h"

namespace qv {
namespace {

using Verdict = RecordTracker::Verdict;

TEST(RecordTrackerTest, LiveEventsAreToldApartFromTheHistory) {
  struct Step {
    std::uint64_t recordId;
    std::int64_t time;
    Verdict verdict;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // The history delivered records 10 to 12 at times 100 to 120.
  const Case cases[] = {
      {"written while the history was read", {{12, 120, Verdict::Duplicate}, {13, 130, Verdict::New}}},
      {"older than the history", {{9, 90, Verdict::OlderThanHistory}, {13, 130, Verdict::New}}},
      {"older only until LIVE met the history", {{11, 110, Verdict::Duplicate}, {9, 90, Verdict::Reset}}},
      {"a lower id written later: the log was cleared", {{1, 500, Verdict::Reset}, {2, 510, Verdict::New}}},
      {"the same id at another time", {{11, 999, Verdict::Reset}}},
      {"after the history: repeats and restarts",
       {{13, 130, Verdict::New},
        {13, 130, Verdict::Duplicate},
        {5, 600, Verdict::Reset},
        {6, 610, Verdict::New}}},
  };
  for (const Case& c : cases) {
    // A fresh tracker per case, because classifying changes what follows: record 9 at time 90 is
    // older than the history at first, but a reset once record 11 has matched. The history is
    // handed over unsorted on purpose of the case.
    RecordTracker tracker;
    tracker.setHistory({{12, 120}, {10, 100}, {11, 110}});
    for (const Step& step : c.steps)
      EXPECT_EQ(tracker.classify(step.recordId, step.time), step.verdict) << c.name << " " << step.recordId;
  }
  RecordTracker counted;
  counted.setHistory({{10, 100}});
  counted.classify(10, 100);
  // A reset, since the duplicate before it already met the history. The repeat then counts as the
  // second duplicate.
  counted.classify(3, 50);
  counted.classify(3, 50);
  EXPECT_EQ(counted.duplicates(), 2u);
  EXPECT_EQ(counted.resets(), 1u);
  EXPECT_EQ(counted.last(), (std::pair<std::uint64_t, std::int64_t>{3, 50}));
}

TEST(PendingMessageSetTest, TheNewestComeFirstAndTheLowestLeaveFirst) {
  PendingMessageSet pending;
  for (std::uint64_t id : {5, 9, 1, 7}) pending.add(id);
  pending.trim(3);
  EXPECT_EQ(std::vector<std::uint64_t>(pending.ids().begin(), pending.ids().end()),
            (std::vector<std::uint64_t>{9, 7, 5}));
}

}  // namespace
}  // namespace qv

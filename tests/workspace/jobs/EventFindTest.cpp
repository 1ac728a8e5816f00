/*
 * Steps searches over in-memory event rows by hand and checks where they start, what they match
 * and what they report at the end. A find is started over the rows with a document id, a
 * generation, a direction, a page size and an optional previous match or current row; it then
 * moves on only when it is stepped with a tab and a time. Because the time is an argument, the
 * tests pass seconds without sleeping. The tab's generation must equal the one given at the start,
 * or the find is cancelled.
 */
#include "workspace/jobs/EventFind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "workspace/jobs/EventFinds.h"

namespace qv {
namespace {

using std::chrono::seconds;
const auto kFindStart = std::chrono::steady_clock::time_point{} + seconds(500);

// Passing kEventMessagePending with an empty message makes a row whose text is still to come.
EventRow findableEvent(std::uint64_t recordId, std::u16string message, std::uint8_t flags = 0) {
  EventRow row;
  row.recordId = recordId;
  row.level = 4;
  row.eventId = 100;
  row.flags = flags;
  row.messageLength = static_cast<std::uint32_t>(message.size());
  row.message = std::move(message);
  return row;
}

// Ten events "event 0" … "event 9"; the listed ones say "disk full" instead.
std::shared_ptr<EventRowsShared> findableRows(std::vector<std::uint64_t> diskFull,
                                              std::uint64_t maxRows = 100) {
  auto rows = std::make_shared<EventRowsShared>(maxRows);
  for (std::uint64_t i = 0; i < 10; ++i) {
    const bool full = std::find(diskFull.begin(), diskFull.end(), i) != diskFull.end();
    // The record id is one more than the row's sequence, so a test that mixes the two up fails.
    rows->append(findableEvent(i + 1, full ? u"disk full" : u"event " + asciiToUtf16(std::to_string(i))));
  }
  return rows;
}

SearchQuery diskQuery(bool wrap = true) {
  SearchQuery query;
  // The capital F matches the lower-case rows, because the query does not ask for the case to
  // match.
  query.text = u"Full";
  query.wrap = wrap;
  return query;
}

// The tab borrows the rows and the requested list, so both must outlive it. Each request replaces
// the content of the list, which thus holds only the latest one.
EventFindTab tabOver(const EventRowsShared& rows, std::vector<std::uint64_t>* requested = nullptr) {
  EventFindTab tab;
  tab.rows = &rows;
  // The same number as the 4 given to startEventFindOver in the tests.
  tab.generation = 4;
  if (requested)
    tab.requestMessages = [requested](std::vector<std::uint64_t> ids) { *requested = std::move(ids); };
  return tab;
}

TEST(EventFindTest, AForwardFindStartsAPageBeforeTheNewestRowAndWrapsToTheOldest) {
  const auto rows = findableRows({2});
  // With no previous match and no current row, a page of 3 puts the start at row 7 of 10. Rows 7
  // to 9 hold nothing, so the find wraps and meets row 2.
  EventFindStart start = startEventFindOver(*rows, 1, 4, diskQuery(), false, 3, std::nullopt, std::nullopt);
  ASSERT_TRUE(start.find) << toUtf8(start.failure);
  const EventFindStep step = stepEventFind(*start.find, tabOver(*rows), kFindStart);
  EXPECT_EQ(step.outcome, EventFindOutcome::Found);
  EXPECT_TRUE(step.wrapped);
  EXPECT_EQ(step.message, u"Passed the newest event, continued from the oldest");
  EXPECT_EQ(step.match.sequence, 2u);
  EXPECT_EQ(step.match.recordId, 3u);
  EXPECT_EQ(step.match.field, 0u);
  // In "disk full" the word starts after the four letters and the space, at 5, and ends before 9.
  EXPECT_EQ(step.match.start, 5u);
  EXPECT_EQ(step.match.end, 9u);

  // Without wrapping the same find ends at the newest row.
  EventFindStart plain =
      startEventFindOver(*rows, 1, 4, diskQuery(false), false, 3, std::nullopt, std::nullopt);
  EXPECT_EQ(stepEventFind(*plain.find, tabOver(*rows), kFindStart).message, u"No matches");
}

TEST(EventFindTest, FindsGoOnFromThePreviousMatchInTheirDirection) {
  const auto rows = findableRows({2, 5, 8});
  struct Case {
    bool backward;
    std::optional<std::uint64_t> previous;
    std::optional<std::uint64_t> current;
    std::uint64_t found;
    bool wrapped;
  };
  // A previous match is itself left out: forward from 2 gives 5, and backward from 2 wraps to 8.
  // In the last case the find starts at row 6 and goes back, so it meets 5 before 2.
  const Case cases[] = {
      {false, 2, std::nullopt, 5, false},
      {true, 5, std::nullopt, 2, false},
      {true, 2, std::nullopt, 8, true},
      {false, 8, std::nullopt, 2, true},
      {false, std::nullopt, 3, 5, false},
      {true, std::nullopt, 3, 5, false},  // a page (3 rows) after the current row, going back
  };
  for (const Case& c : cases) {
    EventFindStart start = startEventFindOver(*rows, 1, 4, diskQuery(), c.backward, 3, c.previous, c.current);
    const EventFindStep step = stepEventFind(*start.find, tabOver(*rows), kFindStart);
    EXPECT_EQ(step.outcome, EventFindOutcome::Found) << c.found;
    EXPECT_EQ(step.match.sequence, c.found) << c.found;
    EXPECT_EQ(step.wrapped, c.wrapped) << c.found;
    if (c.wrapped && c.backward) {
      EXPECT_EQ(step.message, u"Passed the oldest event, continued from the newest");
    }
  }
}

TEST(EventFindTest, QueriesAFindCannotRunFailAtTheStart) {
  const auto rows = findableRows({});
  SearchQuery field = diskQuery();
  field.fieldCondition = true;
  EXPECT_EQ(
      startEventFindOver(*rows, 1, 4, field, false, 3, std::nullopt, std::nullopt).failure,
      u"Field conditions search log records - for events use Filter Events (levels, providers, IDs, XPath)");
  SearchQuery badRegex = diskQuery();
  badRegex.text = u"(unclosed";
  badRegex.regex = true;
  // The parenthesis is never closed, so the pattern does not compile: there is no find to step,
  // only the failure text.
  const EventFindStart bad = startEventFindOver(*rows, 1, 4, badRegex, false, 3, std::nullopt, std::nullopt);
  EXPECT_FALSE(bad.find);
  EXPECT_FALSE(bad.failure.empty());
}

TEST(EventFindTest, APendingMessageIsAskedForAndWaitedOnBeforeTheFindGoesOn) {
  auto rows = findableRows({});
  // This is the eleventh row: sequence 10, record id 11. The request below names the record id,
  // while applyMessage takes the sequence.
  rows->append(findableEvent(11, u"", kEventMessagePending));
  std::vector<std::uint64_t> requested;
  EventFindStart start =
      startEventFindOver(*rows, 1, 4, diskQuery(false), false, 3, std::nullopt, std::uint64_t{0});
  // The ten earlier rows hold no match, so the find stops at the pending one. It asks for the
  // message and sets waiting without stepAgain, since stepping at once would bring nothing new.
  EventFindStep step = stepEventFind(*start.find, tabOver(*rows, &requested), kFindStart);
  EXPECT_EQ(step.outcome, EventFindOutcome::Searching);
  EXPECT_TRUE(step.waiting);
  EXPECT_FALSE(step.stepAgain);
  EXPECT_EQ(requested, std::vector<std::uint64_t>{11});

  EventMessage message;
  message.recordId = 11;
  message.message = u"disk full again";
  message.fullLength = 15;
  rows->applyMessage(10, message);
  // Three seconds on, the wait is still open. The find takes up the same row with its new text.
  step = stepEventFind(*start.find, tabOver(*rows, &requested), kFindStart + seconds(3));
  EXPECT_EQ(step.outcome, EventFindOutcome::Found);
  EXPECT_EQ(step.match.recordId, 11u);
}

TEST(EventFindTest, AMessageThatNeverArrivesIsSearchedWithoutAfterTheWait) {
  auto rows = findableRows({});
  rows->append(findableEvent(11, u"", kEventMessagePending));
  EventFindStart start =
      startEventFindOver(*rows, 1, 4, diskQuery(false), false, 3, std::nullopt, std::uint64_t{0});
  // This tab has no request callback; the find waits all the same.
  EXPECT_TRUE(stepEventFind(*start.find, tabOver(*rows), kFindStart).waiting);
  // At 15 seconds the find still waits and at 16 it has given up, so the limit lies between the
  // two.
  EXPECT_TRUE(stepEventFind(*start.find, tabOver(*rows), kFindStart + seconds(15)).waiting);
  const EventFindStep givenUp = stepEventFind(*start.find, tabOver(*rows), kFindStart + seconds(16));
  EXPECT_FALSE(givenUp.waiting);
  // Giving up on the message is a step of its own. The find is not over yet, and the next step, at
  // the same time, reaches the end and counts the row it searched without text.
  EXPECT_TRUE(givenUp.stepAgain);
  const EventFindStep ended = stepEventFind(*start.find, tabOver(*rows), kFindStart + seconds(16));
  EXPECT_EQ(ended.outcome, EventFindOutcome::NoMatches);
  EXPECT_EQ(
      ended.message,
      u"No matches - 1 events were searched without their message (the log did not provide it in time)");
}

TEST(EventFindTest, NoMatchesSaysWhatTheFindCouldNotSee) {
  // Room for 12 rows: the ten events and the marker make 11, and three more make 14, so rows 0 and
  // 1 drop out.
  auto rows = findableRows({}, 12);
  EventRow gap;
  gap.marker = static_cast<std::uint8_t>(EventMarkerKind::LogCleared);
  rows->append(std::move(gap));
  EventFindStart start =
      startEventFindOver(*rows, 1, 4, diskQuery(false), false, 3, std::nullopt, std::uint64_t{0});
  // Three newer rows push the two oldest out before the find reaches them.
  for (std::uint64_t id = 20; id < 23; ++id) rows->append(findableEvent(id, u"later"));
  EventFindTab tab = tabOver(*rows);
  // A paused tab adds its own loss to the message; the 7 is simply passed in and does not come
  // from these rows.
  tab.paused = true;
  tab.pausedRowsLeft = 7;
  const EventFindStep step = stepEventFind(*start.find, tab, kFindStart);
  EXPECT_EQ(step.outcome, EventFindOutcome::NoMatches);
  EXPECT_EQ(
      step.message,
      u"No matches - the tab has 1 gap (see the markers) - 2 events left the tab before they were searched "
      u"(pause to search a fixed set) - 7 rows the paused view held left the tab (its retention) and were "
      u"not searched");
}

TEST(EventFindTest, AFindLooksAtABoundedNumberOfRowsPerStep) {
  // At 8,192 rows a step, 20,000 rows take three steps: 8,192, 16,384, then the rest. The first
  // leaves the progress at 0.4096.
  EventRowsShared rows(100'000);
  for (std::uint64_t id = 1; id <= 20'000; ++id) rows.append(findableEvent(id, u"quiet"));
  EventFindStart start =
      startEventFindOver(rows, 1, 4, diskQuery(false), false, 3, std::nullopt, std::uint64_t{0});
  EventFindStep step = stepEventFind(*start.find, tabOver(rows), kFindStart);
  EXPECT_EQ(step.outcome, EventFindOutcome::Searching);
  EXPECT_TRUE(step.stepAgain);
  EXPECT_DOUBLE_EQ(step.progress, 8'192.0 / 20'000.0);
  int steps = 1;
  // The bound of 10 lets the test fail instead of hanging if a find never ends.
  while (step.outcome == EventFindOutcome::Searching && steps < 10) {
    step = stepEventFind(*start.find, tabOver(rows), kFindStart);
    ++steps;
  }
  EXPECT_EQ(step.outcome, EventFindOutcome::NoMatches);
  EXPECT_EQ(steps, 3);
  EXPECT_DOUBLE_EQ(step.progress, 1.0);
}

TEST(EventFindTest, ThePendingFindsOfTheTabsAreSteppedTogetherAndEndedFindsLeave) {
  const auto rows = findableRows({6});
  EventFinds finds;
  auto startOn = [&](std::uint32_t documentId) {
    // Each find starts at row 0, so one step is enough to reach the match in row 6.
    return startEventFindOver(*rows, documentId, 4, diskQuery(), false, 3, std::nullopt, std::uint64_t{0})
        .find;
  };
  finds.replace(1, startOn(10));  // its tab is closed: dropped without a report
  finds.replace(2, startOn(20));  // its filter changed: cancelled
  finds.replace(3, startOn(30));  // found
  // The callback supplies the current tab for each find. Null rows stand for a closed tab, and
  // generation 5 against the find's 4 for changed events.
  const EventFinds::StepResult result =
      finds.stepAll(kFindStart, [&](std::uint32_t viewId, std::uint32_t documentId) {
        EXPECT_EQ(documentId, viewId * 10);
        EventFindTab tab = tabOver(*rows);
        if (viewId == 1) tab.rows = nullptr;
        if (viewId == 2) tab.generation = 5;
        return tab;
      });
  EXPECT_TRUE(finds.empty());
  // Three finds ended but only two are reported: the one whose tab is closed has nobody to tell.
  ASSERT_EQ(result.changed.size(), 2u);
  EXPECT_EQ(result.changed[0].viewId, 2u);
  EXPECT_EQ(result.changed[0].step.outcome, EventFindOutcome::Cancelled);
  EXPECT_EQ(result.changed[0].step.message,
            u"The events changed during the search (a new filter or history)");
  EXPECT_EQ(result.changed[1].viewId, 3u);
  EXPECT_EQ(result.changed[1].step.match.sequence, 6u);
  EXPECT_FALSE(result.stepAgain);
}

}  // namespace
}  // namespace qv

/*
 * Drives a cursor over small hand-made tabs and checks what each call of matchEvent answers and
 * what the cursor has counted by then. A walk begins with start, which fixes its range and
 * direction; each call then goes on from where the last one stopped, until it answers end or
 * failed. Between calls the tests change the tab as a live log would, dropping old rows, adding
 * new ones or rendering a message, and the same cursor has to cope. What counts as a match comes
 * from a matcher or from the cursor's decider.
 */
#include "search/eventscan/MatchEvent.h"

#include <gtest/gtest.h>

#include "search/eventscan/EventTabFixture.h"
#include "search/eventscan/EventTexts.h"
#include "search/service/SearchService.h"

namespace qv {
namespace {

// One walk over a tab: every answer until the end (or `limit` calls), with the matches' indices.
struct EventWalk {
  // Sequence numbers in the order they were found, so a backward walk lists them falling.
  std::vector<std::uint64_t> matched;
  // One answer for each call made; the last one tells why the walk ended, unless the call limit
  // cut it off.
  std::vector<EventMatchAnswer> answers;
};

// maxEvents bounds the rows one call may look at, limit the number of calls. The wanted messages
// are dropped, so this suits walks that need not wait for any.
EventWalk walkEvents(EventCursor& cursor, const EventRowsShared& tab, TextMatcher* matcher,
                     std::uint64_t maxEvents = 1'000, int limit = 100) {
  EventWalk walk;
  std::vector<std::uint64_t> wanted;
  for (int i = 0; i < limit; ++i) {
    const EventMatchStep step = matchEvent(cursor, tab, matcher, maxEvents, wanted);
    walk.answers.push_back(step.answer);
    if (step.answer == EventMatchAnswer::match) walk.matched.push_back(step.match.index);
    // A match or a used-up allowance leaves more to walk; any other answer, a skipped event
    // included, ends the loop.
    if (step.answer != EventMatchAnswer::match && step.answer != EventMatchAnswer::limitReached) break;
  }
  return walk;
}

// With an empty failOn the scripted matcher never takes its failing branch, so the default Error
// is not returned.
std::unique_ptr<TextMatcher> literalEventMatcher(std::u16string text) {
  return std::make_unique<ScriptedEventMatcher>(std::move(text), u"", Error{});
}

TEST(MatchEventTest, ATextIsLookedForInTheMessageProviderEventIdAndLevel) {
  // Event 0 holds none of the queries in any field, so each walk must pass it and stop at event 1,
  // with two rows examined.
  const auto tab =
      makeEventTab({tabEvent(0, 1, u"nothing"), tabEvent(1, 4624, u"An account was logged on", 3, 1)});
  struct Case {
    std::u16string query;
    std::uint8_t field;
    std::uint64_t begin, end;
  };
  // Each span lies within its own field: Control starts after the 8 characters of "Service " in
  // the provider's name, and Warn is the start of level 3's text.
  const Case cases[] = {
      {u"4624", 2, 0, 4},
      {u"account", 0, 3, 10},
      {u"Control", 1, 8, 15},
      {u"Warn", 3, 0, 4},
  };
  for (const Case& c : cases) {
    EventCursor cursor;
    cursor.start(*tab, 0, false, false);
    auto matcher = literalEventMatcher(c.query);
    std::vector<std::uint64_t> wanted;
    const EventMatchStep step = matchEvent(cursor, *tab, matcher.get(), 10, wanted);
    ASSERT_EQ(step.answer, EventMatchAnswer::match);
    const EventMatch& match = step.match;
    EXPECT_EQ(match.index, 1u);
    EXPECT_EQ(match.recordId, 1'001u);
    EXPECT_EQ(match.field, c.field);
    EXPECT_EQ(match.begin, c.begin);
    EXPECT_EQ(match.end, c.end);
    EXPECT_EQ(cursor.examined, 2u);
  }
}

TEST(MatchEventTest, WalksInEitherDirectionAndWrapsOnce) {
  const auto everyEvent = SearchService::matchAll();
  const auto tab = makeEventTab(plainTabEvents(0, 10));
  struct Case {
    bool backward, wrap;
    std::uint64_t start;
    std::vector<std::uint64_t> order;
  };
  // The start is a boundary between rows: from 5, forward begins with row 5 and backward with row
  // 4. A wrapped walk stops at that boundary again, so no row comes twice.
  const Case cases[] = {
      {false, false, 5, {5, 6, 7, 8, 9}},
      {false, true, 5, {5, 6, 7, 8, 9, 0, 1, 2, 3, 4}},
      {true, false, 5, {4, 3, 2, 1, 0}},
      {true, true, 5, {4, 3, 2, 1, 0, 9, 8, 7, 6, 5}},
      {false, false, 40, {}},  // clamped to the end
  };
  for (const Case& c : cases) {
    EventCursor cursor;
    cursor.start(*tab, c.start, c.backward, c.wrap);
    // The total is known before the first call: all 10 rows with wrap, else those on the walked
    // side, which is 0 when the start is clamped to the end.
    EXPECT_EQ(cursor.total, c.wrap ? 10u : c.order.size());
    const EventWalk walk = walkEvents(cursor, *tab, everyEvent.get());
    EXPECT_EQ(walk.matched, c.order) << c.backward << c.wrap;
    EXPECT_EQ(walk.answers.back(), EventMatchAnswer::end);
  }
}

TEST(MatchEventTest, RowsThatLeaveTheWindowBeforeTheWalkReachesThemAreLost) {
  const auto everyEvent = SearchService::matchAll();
  struct Case {
    bool backward;
    std::uint64_t dropped;  // after the first three matches
    std::vector<std::uint64_t> rest;
    std::uint64_t lost;
  };
  // Dropping 6 rows after 0, 1 and 2 were matched loses 3 to 5; dropping 2 loses nothing, as both
  // had been seen. Backward, 9, 8 and 7 are done, so 6 to 4 remain and 0 to 3 are lost.
  const Case cases[] = {
      {false, 6, {6, 7, 8, 9}, 3},  // 3, 4 and 5 were never reached
      {false, 2, {3, 4, 5, 6, 7, 8, 9}, 0},
      {true, 4, {6, 5, 4}, 4},  // from the end down: 0 to 3 left
  };
  for (const Case& c : cases) {
    // Made anew for each case, because the drop and the append below change it.
    const auto tab = makeEventTab(plainTabEvents(0, 10));
    EventCursor cursor;
    cursor.start(*tab, c.backward ? 10 : 0, c.backward, false);
    // Three calls with a matcher that accepts every event give exactly three matches and leave the
    // cursor in the middle of its walk.
    const EventWalk first = walkEvents(cursor, *tab, everyEvent.get(), 1'000, 3);
    ASSERT_EQ(first.matched.size(), 3u);
    dropOldestTabRows(*tab, c.dropped);
    // Sequence 10 came after the start and is absent from each expected rest: the range stays as
    // it was when the walk began.
    tab->append(tabEvent(10, 1, u"arrived later"));
    const EventWalk rest = walkEvents(cursor, *tab, everyEvent.get());
    EXPECT_EQ(rest.matched, c.rest) << c.backward << c.dropped;
    EXPECT_EQ(cursor.lost, c.lost) << c.backward << c.dropped;
  }
}

TEST(MatchEventTest, TheMatchAllMatcherAnswersAnEmptyMatchWhereItIsAsked) {
  const auto matchAll = SearchService::matchAll();
  const auto found = matchAll->find(u"some text", 5);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->found);
  EXPECT_EQ(found->begin, 5u);
  EXPECT_EQ(found->end, 5u);
  const auto last = matchAll->findLast(u"some text", 3);
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->found);
  EXPECT_EQ(last->begin, 3u);
  EXPECT_EQ(last->end, 3u);

  // Through it an event whose message is still pending matches on the first text it has.
  const auto tab = makeEventTab({tabPendingEvent(0, 7)});
  EventCursor cursor;
  cursor.start(*tab, 0, false, false);
  std::vector<std::uint64_t> wanted;
  const EventMatchStep step = matchEvent(cursor, *tab, matchAll.get(), 10, wanted);
  ASSERT_EQ(step.answer, EventMatchAnswer::match);
  // The pending message offers no text to match, so the provider is the first field that does.
  EXPECT_EQ(step.match.field, static_cast<std::uint8_t>(EventField::provider));
  EXPECT_EQ(step.match.begin, 0u);
  EXPECT_EQ(step.match.end, 0u);
}

TEST(MatchEventTest, AWalkWithNeitherMatcherNorDeciderFails) {
  const auto tab = makeEventTab(plainTabEvents(0, 2));
  EventCursor cursor;
  cursor.start(*tab, 0, false, false);
  std::vector<std::uint64_t> wanted;
  // No decider was set either, so nothing could judge a row; the walk reports a failure instead of
  // finding nothing.
  const EventMatchStep step = matchEvent(cursor, *tab, nullptr, 10, wanted);
  EXPECT_EQ(step.answer, EventMatchAnswer::failed);
  EXPECT_EQ(step.problem, u"The search failed");
}

TEST(MatchEventTest, GapMarkersAreCountedOnceAndOtherMarkersNotAtAll) {
  const auto everyEvent = SearchService::matchAll();
  // The markers sit at sequences 1, 2, 4 and 5; three of them count as gaps, the one at 5 being
  // the last.
  const auto tab = makeEventTab({tabEvent(0, 1, u"a"), tabMarker(1, 1), tabMarker(2, 3), tabEvent(3, 1, u"b"),
                                 tabMarker(4, 6), tabMarker(5, 2)});
  EventCursor cursor;
  cursor.start(*tab, 0, false, false);
  const EventWalk walk = walkEvents(cursor, *tab, everyEvent.get());
  EXPECT_EQ(walk.matched, (std::vector<std::uint64_t>{0, 3}));
  EXPECT_EQ(cursor.gaps, 3u);
  EXPECT_EQ(cursor.lastGap, 5);
  // Markers use up the examined count just as events do.
  EXPECT_EQ(cursor.examined, 6u);

  // A gap filter decides which markers count; a row filter steps over the rows it refuses.
  cursor.start(*tab, 0, false, false);
  cursor.gapFilter = [](const EventRow& row) { return row.marker == 6; };
  cursor.rowFilter = [](const EventRow& row) { return row.message != u"a"; };
  EXPECT_EQ(walkEvents(cursor, *tab, everyEvent.get()).matched, (std::vector<std::uint64_t>{3}));
  EXPECT_EQ(cursor.gaps, 1u);
  // The refused row 0 still counts as examined.
  EXPECT_EQ(cursor.examined, 6u);
}

TEST(MatchEventTest, AnEventWithoutItsMessageWaitsForItUnlessAnotherFieldMatches) {
  const auto tab = makeEventTab({tabEvent(0, 1, u"a"), tabPendingEvent(1, 1), tabPendingEvent(2, 9),
                                 tabPendingEvent(3, 1), tabEvent(4, 1, u"disk full")});
  // Without its first letter the literal fits both the message's disk and the provider's Disk,
  // since the matcher minds case.
  auto matcher = literalEventMatcher(u"isk");
  EventCursor cursor;
  cursor.start(*tab, 0, false, false);
  EventMatch match;
  std::vector<std::uint64_t> wanted;
  auto next = [&] {
    const EventMatchStep step = matchEvent(cursor, *tab, matcher.get(), 100, wanted);
    match = step.match;
    return step.answer;
  };

  ASSERT_EQ(next(), EventMatchAnswer::messagesNeeded);
  // The list holds record ids, not sequences, and takes in the pending events further on, so one
  // round of rendering can serve them all.
  EXPECT_EQ(wanted, (std::vector<std::uint64_t>{1'001, 1'002, 1'003}));
  EXPECT_EQ(cursor.current, 1u);  // still on the event that needs its message
  // The waiting event is not counted yet, because the next call looks at it again.
  EXPECT_EQ(cursor.examined, 1u);

  // The reader renders it: found in the message.
  EventRow& rendered = tab->row(1);
  rendered.message = u"disk quota";
  // The flag has to go as well as the text being set, since a pending message is read as empty.
  // The cast is there because ~ widens to int.
  rendered.flags &= static_cast<std::uint8_t>(~kEventMessagePending);
  ASSERT_EQ(next(), EventMatchAnswer::match);
  EXPECT_EQ(match.index, 1u);

  // Given up on: the next pending event is searched without its message and counted.
  cursor.giveUpWaiting = true;
  tab->row(2).providerIndex = 3;  // "Disk": a match without the message
  ASSERT_EQ(next(), EventMatchAnswer::match);
  EXPECT_EQ(match.index, 2u);
  EXPECT_EQ(match.field, 1);
  // Event 3 has neither a message nor a matching field, so the walk passes it and goes on to event
  // 4.
  ASSERT_EQ(next(), EventMatchAnswer::match);
  EXPECT_EQ(match.index, 4u);
  EXPECT_EQ(cursor.searchedWithoutMessage, 1u);  // event 3; event 2 matched
}

TEST(MatchEventTest, TheWantedListStopsAt128Messages) {
  std::vector<EventRow> rows;
  for (std::uint64_t n = 0; n < 300; ++n) rows.push_back(tabPendingEvent(n, 1));
  const auto tab = makeEventTab(rows);
  EventCursor cursor;
  cursor.start(*tab, 10, false, false);
  // The old entry must be gone afterwards: the list is filled anew, not added to.
  std::vector<std::uint64_t> wanted{42};
  cursor.wantMessages(*tab, wanted);
  ASSERT_EQ(wanted.size(), EventCursor::kMaxWantedMessages);
  EXPECT_EQ(wanted.front(), 1'010u);
  // 128 messages from event 10 on end at event 137.
  EXPECT_EQ(wanted.back(), 1'137u);
  cursor.start(*tab, 10, true, false);
  cursor.wantMessages(*tab, wanted);
  EXPECT_EQ(wanted.size(), 10u);  // backward, down to the first row
  // The nearest event in walking direction comes first.
  EXPECT_EQ(wanted.front(), 1'009u);
}

TEST(MatchEventTest, MatcherFailuresSkipTheEventOrEndTheWalk) {
  const auto tab = makeEventTab({tabEvent(0, 1, u"aaaa bad"), tabEvent(1, 1, u"good")});
  struct Case {
    ErrorKind kind;
    bool skip;
    EventMatchAnswer answer;
    std::u16string_view error;
  };
  // A limit failure skips the event if the cursor allows it and ends the walk if not; other kinds
  // end it either way. InvalidData keeps the matcher's own message, while IoError is reported with
  // the general one.
  const Case cases[] = {
      {ErrorKind::LimitExceeded, true, EventMatchAnswer::skipped, u"match limit exceeded"},
      {ErrorKind::LimitExceeded, false, EventMatchAnswer::failed, u"match limit exceeded"},
      {ErrorKind::InvalidData, true, EventMatchAnswer::failed, u"match limit exceeded"},
      {ErrorKind::IoError, true, EventMatchAnswer::failed, u"The search failed"},
  };
  for (const Case& c : cases) {
    ScriptedEventMatcher matcher(u"good", u"bad", makeError(c.kind, "match limit exceeded"));
    EventCursor cursor;
    cursor.start(*tab, 0, false, false);
    cursor.skipOnComplexityLimit = c.skip;
    std::vector<std::uint64_t> wanted;
    const EventMatchStep step = matchEvent(cursor, *tab, &matcher, 10, wanted);
    EXPECT_EQ(step.answer, c.answer);
    EXPECT_EQ(step.problem, c.error);
    // Skipped or failed, the answer names the event it happened on.
    EXPECT_EQ(step.match.index, 0u);
    EXPECT_EQ(step.match.recordId, 1'000u);
    if (c.answer == EventMatchAnswer::skipped) {
      // The walk has moved past the event it skipped.
      const EventMatchStep after = matchEvent(cursor, *tab, &matcher, 10, wanted);
      ASSERT_EQ(after.answer, EventMatchAnswer::match);
      EXPECT_EQ(after.match.index, 1u);
    }
  }
}

TEST(MatchEventTest, ADeciderOverItsRegexLimitSkipsTheEventWithItsSentence) {
  const auto tab = makeEventTab(plainTabEvents(0, 3));
  EventCursor cursor;
  cursor.start(*tab, 0, false, false);
  cursor.skipOnComplexityLimit = true;
  // A decider stands in for the matcher, which is why the calls below pass nullptr. This one goes
  // by the record id alone: 1000 is event 0.
  cursor.decider = [](const EventRow& row, std::u16string_view, bool) {
    EventDecision d;
    d.outcome = row.recordId == 1'000 ? EventVerdict::overRegexLimit : EventVerdict::match;
    return d;
  };
  std::vector<std::uint64_t> wanted;
  const EventMatchStep skipped = matchEvent(cursor, *tab, nullptr, 10, wanted);
  EXPECT_EQ(skipped.answer, EventMatchAnswer::skipped);
  EXPECT_EQ(skipped.problem, kEventRegexLimitText);
  EXPECT_EQ(skipped.match.index, 0u);
  const EventMatchStep next = matchEvent(cursor, *tab, nullptr, 10, wanted);
  EXPECT_EQ(next.answer, EventMatchAnswer::match);
  EXPECT_EQ(next.match.index, 1u);
  // The sentence belongs to the skipped event and must not linger in the next answer.
  EXPECT_TRUE(next.problem.empty());
}

TEST(MatchEventTest, ACallLooksAtNoMoreRowsThanAllowed) {
  const auto tab = makeEventTab(plainTabEvents(0, 10));
  auto matcher = literalEventMatcher(u"absent");
  EventCursor cursor;
  cursor.start(*tab, 0, false, false);
  const EventWalk walk = walkEvents(cursor, *tab, matcher.get(), 4);
  // Ten rows at 4 a call: two calls use up their allowance, and the third looks at the last 2 and
  // reaches the end.
  const std::vector<EventMatchAnswer> expected{EventMatchAnswer::limitReached, EventMatchAnswer::limitReached,
                                               EventMatchAnswer::end};
  EXPECT_EQ(walk.answers, expected);
  EXPECT_EQ(cursor.examined, 10u);
}

}  // namespace
}  // namespace qv

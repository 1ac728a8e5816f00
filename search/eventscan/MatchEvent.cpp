/*
 * Walks the cursor row by row until an event gives an answer or the walk ends. nextEventIndex
 * picks the row, matchEvent counts gaps and applies the row filter, and one of two deciders judges
 * the event. The walk's whole state is in the cursor, so a caller goes on after a match, a skip, a
 * reached limit or a request for messages by calling again with the same cursor. A failure leaves
 * the cursor on the event that caused it.
 */
#include "search/eventscan/MatchEvent.h"

#include <algorithm>
#include <optional>

#include "core/text/utf/Utf.h"
#include "search/eventscan/EventTexts.h"
#include "search/matchers/TextMatcher.h"

namespace qv {

namespace {

constexpr std::u16string_view kEventSearchFailed = u"The search failed";

void stepPastEvent(EventCursor& cursor, std::uint64_t index) {
  // Going forward, `current` is the next index to look at; going backward it is one above it.
  // After event 7 it becomes 8 forward, and 7 backward, which leads to 6.
  cursor.current = cursor.backward ? index : index + 1;
  ++cursor.examined;
}

EventMatchStep answered(EventMatchAnswer answer) {
  EventMatchStep step;
  step.answer = answer;
  return step;
}

// Leaves the walk on this event and lists the messages to render from here on.
EventMatchStep askForEventMessages(EventCursor& cursor, const EventRowsShared& window, std::uint64_t index,
                                   std::vector<std::uint64_t>& wanted) {
  // Set so that nextEventIndex gives this same event again: for event 7, 8 backward and 7 forward.
  // It is not counted as examined yet, since it will be judged once more.
  cursor.current = cursor.backward ? index + 1 : index;
  cursor.wantMessages(window, wanted);
  return answered(EventMatchAnswer::messagesNeeded);
}

// Counts the rows that left the window before the walk reached them, turns to the second pass of a
// wrapping walk at its end, and gives the next index to look at, or nothing at the end of the walk.
std::optional<std::uint64_t> nextEventIndex(EventCursor& cursor, const EventRowsShared& window) {
  for (;;) {
    // Read anew for each step, because rows may have left the window since the cursor last moved.
    const std::uint64_t first = window.firstSequence();
    if (!cursor.backward) {
      if (cursor.current < first) {
        // Capped at the end of the pass, so that rows outside it are not counted as lost: with
        // current 10, high 15 and first 20, five rows are lost and the pass is over.
        const std::uint64_t to = std::min(cursor.high, first);
        if (to > cursor.current) {
          cursor.lost += to - cursor.current;
          cursor.current = to;
        }
      }
      const std::uint64_t next = std::max(cursor.current, first);
      if (next < cursor.high && next < window.nextSequence()) return next;
    } else {
      // The comparison comes before the subtraction, so the unsigned index cannot wrap below zero.
      if (cursor.current > std::max(cursor.low, first)) return cursor.current - 1;
      // Backward, lost rows lie at the far end and are counted once the rows still held are done:
      // low 5, first 12 and current 12 give seven lost. Moving current to low keeps them from
      // being counted again.
      if (cursor.low < first && cursor.low < cursor.current) {
        cursor.lost += std::min(first, cursor.current) - cursor.low;
        cursor.current = cursor.low;
      }
    }
    if (!cursor.wrap || cursor.wrapped != 0) return std::nullopt;
    // Set before the bounds change, so the loop makes at most one second pass. That pass covers
    // the other side of startIndex, from the top down when walking backward and from the bottom up
    // when walking forward.
    cursor.wrapped = 1;
    if (cursor.backward) {
      cursor.low = cursor.startIndex;
      cursor.high = cursor.endAtStart;
      cursor.current = cursor.high;
    } else {
      cursor.low = cursor.firstAtStart;
      cursor.high = cursor.startIndex;
      cursor.current = cursor.low;
    }
  }
}

// The answer with the event it names.
EventMatchStep answerOnEvent(EventMatchAnswer answer, std::uint64_t index, const EventRow& row,
                             std::uint8_t field, std::uint64_t begin, std::uint64_t end) {
  EventMatchStep step = answered(answer);
  step.match = {index, row.recordId, field, begin, end};
  return step;
}

// Both deciders give nothing for an event passed over, so that the walk goes on.
std::optional<EventMatchStep> decideEventByDecider(EventCursor& cursor, const EventRowsShared& window,
                                                   std::uint64_t index, const EventRow& row,
                                                   std::u16string_view provider,
                                                   std::vector<std::uint64_t>& wanted) {
  // Once the cursor gives up waiting, a pending message no longer stops the walk: a messageNeeded
  // verdict then passes the event over, and it is counted as searched without its message.
  const bool waiting = row.messagePending() && !cursor.giveUpWaiting;
  const EventDecision decision = cursor.decider(row, provider, waiting);
  if (decision.outcome == EventVerdict::messageNeeded && waiting)
    return askForEventMessages(cursor, window, index, wanted);
  if (decision.outcome == EventVerdict::overRegexLimit) {
    const bool skip = cursor.skipOnComplexityLimit;
    if (skip) stepPastEvent(cursor, index);
    EventMatchStep step =
        answerOnEvent(skip ? EventMatchAnswer::skipped : EventMatchAnswer::failed, index, row, 0, 0, 0);
    step.problem = kEventRegexLimitText;
    return step;
  }
  // The cursor moves on for a match too, so the next call starts behind it instead of finding it
  // again.
  stepPastEvent(cursor, index);
  if (decision.outcome == EventVerdict::match)
    return answerOnEvent(EventMatchAnswer::match, index, row, decision.field, decision.start, decision.end);
  if (row.messagePending()) ++cursor.searchedWithoutMessage;
  return std::nullopt;
}

std::optional<EventMatchStep> decideEventByMatcher(EventCursor& cursor, const EventRowsShared& window,
                                                   std::uint64_t index, const EventRow& row,
                                                   std::u16string_view provider, TextMatcher& matcher,
                                                   std::vector<std::uint64_t>& wanted) {
  // The first field that matches wins, in field order. A pending message is left out at first, so
  // a hit in the provider, event id or level answers without any rendering.
  const EventSearchTexts texts(row, provider);
  std::optional<EventMatchStep> matched;
  for (std::uint8_t field = 0; field < kEventFieldCount && !matched; ++field) {
    if (field == static_cast<std::uint8_t>(EventField::message) && row.messagePending()) continue;
    auto found = matcher.find(texts.text(field), 0);
    if (!found) {
      const Error& failure = found.error();
      // For these two kinds the error's context is shown as the problem; any other kind gets the
      // general sentence.
      const bool ownText = failure.kind == ErrorKind::InvalidData || failure.kind == ErrorKind::LimitExceeded;
      const bool skip = failure.kind == ErrorKind::LimitExceeded && cursor.skipOnComplexityLimit;
      if (skip) stepPastEvent(cursor, index);
      EventMatchStep step =
          answerOnEvent(skip ? EventMatchAnswer::skipped : EventMatchAnswer::failed, index, row, field, 0, 0);
      step.problem = ownText ? asciiToUtf16(failure.context) : std::u16string(kEventSearchFailed);
      return step;
    }
    if (found->found)
      matched = answerOnEvent(EventMatchAnswer::match, index, row, field, found->begin, found->end);
  }
  // Only now is the message worth rendering: no other field matched, and the message might. After
  // rendering, the event is searched again from its first field.
  if (!matched && row.messagePending() && !cursor.giveUpWaiting)
    return askForEventMessages(cursor, window, index, wanted);
  stepPastEvent(cursor, index);
  if (matched) return matched;
  if (row.messagePending()) ++cursor.searchedWithoutMessage;
  return std::nullopt;
}

}  // namespace

EventMatchStep matchEvent(EventCursor& cursor, const EventRowsShared& window, TextMatcher* matcher,
                          std::uint64_t maxEvents, std::vector<std::uint64_t>& wanted) {
  for (std::uint64_t looked = 0;; ++looked) {
    // Rows dropped by the filter count towards the limit as well, which bounds the work of one
    // call. With maxEvents 0 the answer is limitReached at once.
    if (looked >= maxEvents) return answered(EventMatchAnswer::limitReached);
    const std::optional<std::uint64_t> next = nextEventIndex(cursor, window);
    if (!next) return answered(EventMatchAnswer::end);
    const std::uint64_t index = *next;
    const EventRow& row = window.row(*window.slotOf(index));

    // Gaps are counted ahead of the row filter, so a marker that rowFilter drops still counts;
    // gapFilter alone can exclude it. lastGap keeps the same marker from counting twice in
    // succession.
    if (row.isGapMarker() && static_cast<std::int64_t>(index) != cursor.lastGap &&
        (!cursor.gapFilter || cursor.gapFilter(row))) {
      ++cursor.gaps;
      cursor.lastGap = static_cast<std::int64_t>(index);
    }
    if ((cursor.rowFilter && !cursor.rowFilter(row)) || !row.isEvent()) {
      stepPastEvent(cursor, index);
      continue;
    }
    if (!cursor.decider && !matcher) {
      // A search without text or predicate brings a matcher that takes everything; none is a fault.
      EventMatchStep step = answered(EventMatchAnswer::failed);
      step.problem = kEventSearchFailed;
      return step;
    }

    const std::u16string_view provider = window.providers.name(row.providerIndex);
    // The matcher is dereferenced only without a decider, and the test above has then made sure
    // that there is one.
    std::optional<EventMatchStep> step =
        cursor.decider ? decideEventByDecider(cursor, window, index, row, provider, wanted)
                       : decideEventByMatcher(cursor, window, index, row, provider, *matcher, wanted);
    if (step) return std::move(*step);
  }
}

}  // namespace qv

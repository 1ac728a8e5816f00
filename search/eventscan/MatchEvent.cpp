#include "search/eventscan/MatchEvent.h"

#include <algorithm>
#include <optional>

#include "core/text/Utf.h"
#include "search/eventscan/EventTexts.h"
#include "search/matchers/TextMatcher.h"

namespace qv {

namespace {

constexpr std::u16string_view kEventSearchFailed = u"The search failed";

void stepPastEvent(EventCursor& cursor, std::uint64_t index) {
  cursor.current = cursor.backward ? index : index + 1;
  ++cursor.examined;
}

// Leaves the walk on this event and lists the messages to render from here on.
EventMatchAnswer askForEventMessages(EventCursor& cursor, const EventRowsShared& window, std::uint64_t index,
                                     std::vector<std::uint64_t>& wanted) {
  cursor.current = cursor.backward ? index + 1 : index;
  cursor.wantMessages(window, wanted);
  return EventMatchAnswer::messagesNeeded;
}

// Counts the rows that left the window before the walk reached them, turns to the second pass of a
// wrapping walk at its end, and gives the next index to look at, or nothing at the end of the walk.
std::optional<std::uint64_t> nextEventIndex(EventCursor& cursor, const EventRowsShared& window) {
  for (;;) {
    const std::uint64_t first = window.firstSequence();
    if (!cursor.backward) {
      if (cursor.current < first) {
        const std::uint64_t to = std::min(cursor.high, first);
        if (to > cursor.current) {
          cursor.lost += to - cursor.current;
          cursor.current = to;
        }
      }
      const std::uint64_t next = std::max(cursor.current, first);
      if (next < cursor.high && next < window.nextSequence()) return next;
    } else {
      if (cursor.current > std::max(cursor.low, first)) return cursor.current - 1;
      if (cursor.low < first && cursor.low < cursor.current) {
        cursor.lost += std::min(first, cursor.current) - cursor.low;
        cursor.current = cursor.low;
      }
    }
    if (!cursor.wrap || cursor.wrapped != 0) return std::nullopt;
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

void noteEventMatch(EventMatch& match, std::uint64_t index, const EventRow& row, std::uint8_t field,
                    std::uint64_t begin, std::uint64_t end) {
  match.index = index;
  match.recordId = row.recordId;
  match.field = field;
  match.begin = begin;
  match.end = end;
}

// Both deciders give nothing for an event passed over, so that the walk goes on.
std::optional<EventMatchAnswer> decideEventByDecider(EventCursor& cursor, const EventRowsShared& window,
                                                     std::uint64_t index, const EventRow& row,
                                                     std::u16string_view provider, EventMatch& match,
                                                     std::vector<std::uint64_t>& wanted,
                                                     std::u16string& error) {
  const bool waiting = row.messagePending() && !cursor.giveUpWaiting;
  const EventDecision decision = cursor.decider(row, provider, waiting);
  if (decision.outcome == EventVerdict::messageNeeded && waiting)
    return askForEventMessages(cursor, window, index, wanted);
  if (decision.outcome == EventVerdict::overRegexLimit) {
    error = kEventRegexLimitText;
    noteEventMatch(match, index, row, 0, 0, 0);
    if (!cursor.skipOnComplexityLimit) return EventMatchAnswer::failed;
    stepPastEvent(cursor, index);
    return EventMatchAnswer::skipped;
  }
  stepPastEvent(cursor, index);
  if (decision.outcome == EventVerdict::match) {
    noteEventMatch(match, index, row, decision.field, decision.start, decision.end);
    return EventMatchAnswer::match;
  }
  if (row.messagePending()) ++cursor.searchedWithoutMessage;
  return std::nullopt;
}

std::optional<EventMatchAnswer> decideEventByMatcher(EventCursor& cursor, const EventRowsShared& window,
                                                     std::uint64_t index, const EventRow& row,
                                                     std::u16string_view provider, TextMatcher& matcher,
                                                     EventMatch& match, std::vector<std::uint64_t>& wanted,
                                                     std::u16string& error) {
  const EventSearchTexts texts(row, provider);
  bool matched = false;
  for (std::uint8_t field = 0; field < kEventFieldCount && !matched; ++field) {
    if (field == static_cast<std::uint8_t>(EventField::message) && row.messagePending()) continue;
    auto found = matcher.find(texts.text(field), 0);
    if (!found) {
      const Error& failure = found.error();
      const bool ownText = failure.kind == ErrorKind::InvalidData || failure.kind == ErrorKind::LimitExceeded;
      error = ownText ? asciiToUtf16(failure.context) : std::u16string(kEventSearchFailed);
      noteEventMatch(match, index, row, field, 0, 0);
      if (failure.kind != ErrorKind::LimitExceeded || !cursor.skipOnComplexityLimit)
        return EventMatchAnswer::failed;
      stepPastEvent(cursor, index);
      return EventMatchAnswer::skipped;
    }
    if (found->found) {
      noteEventMatch(match, index, row, field, found->begin, found->end);
      matched = true;
    }
  }
  if (!matched && row.messagePending() && !cursor.giveUpWaiting)
    return askForEventMessages(cursor, window, index, wanted);
  stepPastEvent(cursor, index);
  if (matched) return EventMatchAnswer::match;
  if (row.messagePending()) ++cursor.searchedWithoutMessage;
  return std::nullopt;
}

}  // namespace

EventMatchAnswer matchEvent(EventCursor& cursor, const EventRowsShared& window, TextMatcher* matcher,
                            std::uint64_t maxEvents, EventMatch& match, std::vector<std::uint64_t>& wanted,
                            std::u16string& error) {
  for (std::uint64_t looked = 0;; ++looked) {
    if (looked >= maxEvents) return EventMatchAnswer::limitReached;
    const std::optional<std::uint64_t> next = nextEventIndex(cursor, window);
    if (!next) return EventMatchAnswer::end;
    const std::uint64_t index = *next;
    const EventRow& row = window.row(*window.slotOf(index));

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
      error = kEventSearchFailed;
      return EventMatchAnswer::failed;
    }

    const std::u16string_view provider = window.providers.name(row.providerIndex);
    const std::optional<EventMatchAnswer> answer =
        cursor.decider
            ? decideEventByDecider(cursor, window, index, row, provider, match, wanted, error)
            : decideEventByMatcher(cursor, window, index, row, provider, *matcher, match, wanted, error);
    if (answer) return *answer;
  }
}

}  // namespace qv

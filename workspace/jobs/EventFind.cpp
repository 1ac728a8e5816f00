#include "workspace/jobs/EventFind.h"

#include <algorithm>
#include <utility>

#include "core/base/Format.h"
#include "search/eventscan/MatchEvent.h"

namespace qv {
namespace {

constexpr std::u16string_view kEventFindFieldRefusal =
    u"Field conditions search log records - for events use Filter Events (levels, providers, IDs, XPath)";
constexpr std::u16string_view kEventFindChanged =
    u"The events changed during the search (a new filter or history)";

double eventFindProgress(const EventCursor& cursor) {
  if (cursor.total == 0) return 1;
  return std::min(1.0, static_cast<double>(cursor.examined) / static_cast<double>(cursor.total));
}

std::u16string wrappedFindText(const EventCursor& cursor) {
  if (cursor.wrapped == 0) return {};
  return cursor.backward ? u"Passed the oldest event, continued from the newest"
                         : u"Passed the newest event, continued from the oldest";
}

std::u16string noEventMatchText(const EventCursor& cursor, const EventFindTab& tab) {
  std::u16string text = cursor.searchedWithoutMessage == 0
                            ? std::u16string(u"No matches")
                            : format(
                                  u"No matches - {} events were searched without their message (the log did "
                                  u"not provide it in time)",
                                  cursor.searchedWithoutMessage);
  if (cursor.gaps > 0) {
    text += format(u" - the tab has {} gap{} (see the markers)", cursor.gaps, cursor.gaps == 1 ? u"" : u"s");
  }
  if (cursor.lost > 0) {
    text += format(u" - {} events left the tab before they were searched (pause to search a fixed set)",
                   cursor.lost);
  }
  if (tab.paused && tab.pausedRowsLeft > 0) {
    text += format(u" - {} rows the paused view held left the tab (its retention) and were not searched",
                   tab.pausedRowsLeft);
  }
  return text;
}

// The find still waits for messages: within the wait it only says so; past it, it searches on
// without them.
void waitForEventMessages(EventFind& find, EventFindStep& step, std::chrono::steady_clock::time_point now) {
  if (!find.waiting) {
    find.waiting = true;
    find.waitStart = now;
    step.waiting = true;
  } else if (now - find.waitStart > kEventFindMessageWait) {
    find.cursor.giveUpWaiting = true;
    find.waiting = false;
    step.stepAgain = true;
  } else {
    step.waiting = true;
  }
}

}  // namespace

EventFindStart startEventFindOver(const EventRowsShared& rows, std::uint32_t documentId,
                                  std::uint64_t generation, const SearchQuery& query, bool backward,
                                  std::uint64_t rowsPerPage, std::optional<std::uint64_t> previousMatch,
                                  std::optional<std::uint64_t> currentRow) {
  EventFindStart start;
  if (query.fieldCondition) {
    start.failure = kEventFindFieldRefusal;
    return start;
  }
  Checked<std::unique_ptr<TextMatcher>> matcher = makeTextMatcher(query);
  if (!matcher) {
    start.failure = matcher.problem().empty() ? std::u16string(u"Invalid search") : matcher.problem();
    return start;
  }

  const std::uint64_t first = rows.firstSequence();
  const std::uint64_t end = rows.nextSequence();
  std::uint64_t from = 0;
  if (previousMatch && rows.slotOf(*previousMatch)) {
    from = backward ? *previousMatch : *previousMatch + 1;
  } else {
    const std::uint64_t page = std::max<std::uint64_t>(rowsPerPage, 1);
    const std::uint64_t forwardStart = currentRow ? *currentRow : (end - first > page ? end - page : first);
    from = backward ? std::min(forwardStart + page, end) : forwardStart;
  }

  start.find = std::make_unique<EventFind>();
  start.find->documentId = documentId;
  start.find->generation = generation;
  start.find->matcher = std::move(*matcher);
  start.find->cursor.start(rows, from, backward, query.wrap);
  return start;
}

EventFindStep stepEventFind(EventFind& find, const EventFindTab& tab,
                            std::chrono::steady_clock::time_point now) {
  EventFindStep step;
  if (tab.rows == nullptr) {
    step.outcome = EventFindOutcome::Dropped;
    return step;
  }
  if (tab.generation != find.generation) {
    step.outcome = EventFindOutcome::Cancelled;
    step.message = kEventFindChanged;
    return step;
  }

  std::vector<std::uint64_t> wanted;
  EventMatchStep walked =
      matchEvent(find.cursor, *tab.rows, find.matcher.get(), kEventFindRowsPerStep, wanted);
  const EventMatch& match = walked.match;
  if (walked.answer != EventMatchAnswer::messagesNeeded) find.waiting = false;
  step.progress = eventFindProgress(find.cursor);
  switch (walked.answer) {
    case EventMatchAnswer::match:
      step.outcome = EventFindOutcome::Found;
      step.wrapped = find.cursor.wrapped != 0;
      step.message = wrappedFindText(find.cursor);
      step.match = {match.index, match.recordId, match.field, match.begin, match.end};
      break;
    case EventMatchAnswer::end:
      step.outcome = EventFindOutcome::NoMatches;
      step.message = noEventMatchText(find.cursor, tab);
      break;
    case EventMatchAnswer::messagesNeeded:
      if (tab.requestMessages && !wanted.empty()) tab.requestMessages(std::move(wanted));
      waitForEventMessages(find, step, now);
      break;
    case EventMatchAnswer::limitReached:
      step.stepAgain = true;
      break;
    case EventMatchAnswer::failed:
    case EventMatchAnswer::skipped:
      step.outcome = EventFindOutcome::Failed;
      step.message = std::move(walked.problem);
      break;
  }
  return step;
}

}  // namespace qv

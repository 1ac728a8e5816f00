#include "eventlog/range/EventWindowRead.h"

#include <limits>
#include <utility>

namespace qv {

EventQueryResult readEventWindow(const EventChannelFactory& factory, std::u16string_view channel,
                                 const EventFilter& filter, std::int64_t from, std::int64_t to,
                                 bool newestFirst, std::size_t maxEvents, const std::atomic<bool>* cancel) {
  // The range reader leaves the trigger's own time out of a window after it: one tick earlier keeps
  // `from` in.
  const std::int64_t start =
      !newestFirst && from > std::numeric_limits<std::int64_t>::min() ? from - 1 : from;
  EventRangeResult range =
      readEventRange(factory, channel, filter, start, to,
                     newestFirst ? EventRangeDirection::BeforeTrigger : EventRangeDirection::AfterTrigger,
                     maxEvents, cancel, true);
  EventQueryResult result;
  result.events = std::move(range.events);
  result.problems = std::move(range.warnings);
  result.notes = std::move(range.notes);
  result.readError = std::move(range.error);
  result.invalidFilter = std::move(range.filterError);
  result.more = range.truncated;
  return result;
}

}  // namespace qv

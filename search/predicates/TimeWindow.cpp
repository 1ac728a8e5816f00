/*
 * Compares a record's time with the bounds kept for its own clock, so no conversion happens here.
 */
#include "search/predicates/TimeWindow.h"

namespace qv {

namespace {

TimePlace place(std::int64_t ticks, const std::optional<std::int64_t>& from,
                const std::optional<std::int64_t>& to) {
  if (from && ticks < *from) return TimePlace::before;
  // With bounds 100 and 200, tick 100 is inside and 200 is after, so adjoining windows share no
  // tick.
  if (to && ticks >= *to) return TimePlace::after;
  return TimePlace::inside;
}

}  // namespace

TimePlace testTimeWindow(const TimeWindow& window, const RecordTime& time) {
  switch (time.kind) {
    case TimeKind::instant:
      return place(time.ticks, window.fromUtc, window.toUtc);
    case TimeKind::local:
      return place(time.ticks, window.fromLocal, window.toLocal);
    case TimeKind::none:
    case TimeKind::timeOfDay:
      break;
  }
  // UTC bounds are not consulted: a window with only those reports inside here.
  return window.fromLocal || window.toLocal ? TimePlace::undated : TimePlace::inside;
}

}  // namespace qv

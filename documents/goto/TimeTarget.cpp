/*
 * Gives a typed time a local and a UTC reading, then picks the one that fits a record's kind, so
 * that ticks are compared within one clock.
 */
#include "documents/goto/TimeTarget.h"

#include "core/time/LocalTime.h"
#include "documents/goto/LocalTimeToUtc.h"

namespace qv {

std::optional<TimeTarget> makeTimeTarget(const RecordTime& typed) {
  switch (typed.kind) {
    case TimeKind::instant:
      return TimeTarget{typed, fileTimeToLocal(typed.ticks).value_or(typed.ticks), typed.ticks};
    case TimeKind::local:
      return TimeTarget{typed, typed.ticks, localTimeToUtcTicks(typed.ticks).value_or(typed.ticks)};
    default:
      return std::nullopt;
  }
}

std::optional<std::int64_t> targetTicksFor(const TimeTarget& target, TimeKind kind) {
  if (kind == TimeKind::instant) return target.utc;
  if (kind == TimeKind::local) return target.local;
  // Without a target, both searches pass over the record.
  return std::nullopt;
}

}  // namespace qv

#pragma once
// A time asked for by Go To Time, with its two readings: record times with a zone are compared with
// `utc`, record times of the local clock with `local`, times of day never.

#include <cstdint>
#include <optional>

#include "core/time/TimeValue.h"

namespace qv {

struct TimeTarget {
  RecordTime typed;  // as the user wrote it (kind instant or local)
  std::int64_t local = 0;
  std::int64_t utc = 0;

  friend bool operator==(const TimeTarget&, const TimeTarget&) = default;
};

// Both readings of a typed date and time: an instant is converted to the local clock, a local time to
// UTC, each with the computer's current zone rules; a failed conversion keeps the typed ticks. Nothing
// for a time of day or no time.
std::optional<TimeTarget> makeTimeTarget(const RecordTime& typed);

// The target of a record time's kind; nothing for kinds that take no part.
std::optional<std::int64_t> targetTicksFor(const TimeTarget& target, TimeKind kind);

}  // namespace qv

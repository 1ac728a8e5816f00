#pragma once
// A time window of a capture in both clocks a log may write: UTC, and local wall-clock time without a
// zone. The form the window was built in is exact; the other is converted through the machine's time
// zone. `to` is exclusive; a bound of 0 is open.

#include <cstdint>
#include <optional>

#include "core/time/TimeValue.h"

namespace qv {

enum class WindowPlace : std::uint8_t { before = 0, inside = 1, after = 2, noTime = 3 };

struct CaptureWindow {
  std::optional<std::int64_t> utcFrom, utcTo, localFrom, localTo;

  bool bounded() const { return utcFrom || utcTo; }
  // [from, to) in UTC ticks.
  static CaptureWindow utc(std::int64_t from, std::int64_t to);
  // [time - before, time + after + 1 tick) around a record's time, in the clock of that time; none
  // when the time is not comparable.
  static std::optional<CaptureWindow> around(const RecordTime& time, std::int64_t beforeTicks,
                                             std::int64_t afterTicks);
  WindowPlace place(const RecordTime& time) const;
};

// A record time as UTC ticks: a UTC time as it is, a local time through the machine's time zone;
// none for other kinds.
std::optional<std::int64_t> recordTimeUtc(const RecordTime& time);

}  // namespace qv

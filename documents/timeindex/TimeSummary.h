#pragma once
// The merged view of a time index, and what a document says of its record times.

#include <cstdint>

#include "documents/timeindex/TimeIndexBlock.h"

namespace qv {

struct TimeSummary {
  bool valid = false;  // the key matched
  std::uint64_t coveredEnd = 0;
  // The covered end, raised to the data end the last reader had seen when the tail record lies at the
  // covered end.
  std::uint64_t end = 0;
  TimeIndexBlock range;  // begin: the data start; end: `end`
  std::uint64_t blockCount = 0;
};

enum class TimeSpanState : std::uint8_t {
  noTimes = 0,  // plain text, or a file read completely in which no record has a date and time
  notRead = 1,
  reading = 2,
  partial = 3,
  complete = 4,
};

struct TimeSpan {
  TimeSpanState state = TimeSpanState::notRead;
  TimeSummary summary;
  double progress = 0;  // 0 to 1, while reading
};

}  // namespace qv

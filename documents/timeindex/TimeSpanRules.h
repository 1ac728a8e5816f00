#pragma once
// What a document says of its record times (its time span), and whether it should start reading them
// now: the session gathers the inputs on the window thread and starts a job when told to.

#include <chrono>
#include <cstdint>
#include <optional>

#include "documents/timeindex/TimeSummary.h"

namespace qv {

class TimeJob;

struct TimeSpanInputs {
  bool plainText = false;
  TimeSummary summary;  // under the document's current key
  std::uint64_t dataStart = 0;
  std::uint64_t dataEnd = 0;  // the scanner's
  std::uint64_t generation = 0;
  std::uint64_t formatRevision = 0;
  const TimeJob* job = nullptr;  // the document's last time job
  // The data end the last finished job read up to, and when its answer was taken.
  std::optional<std::uint64_t> finishedEnd;
  std::chrono::steady_clock::time_point finishedAt;
  bool startIfNeeded = false;
  bool timesWanted = false;  // asked for by "Read the File's Times" or Go To Time
  std::uint64_t timeIndexLimit = 268'435'456;
  std::optional<std::chrono::steady_clock::time_point> lastStartAt;
  std::chrono::steady_clock::time_point now;
};

struct TimeSpanDecision {
  TimeSpan span;
  bool startJob = false;  // start a job without target; the span already says "reading"
};

TimeSpanDecision decideTimeSpan(const TimeSpanInputs& in);

}  // namespace qv

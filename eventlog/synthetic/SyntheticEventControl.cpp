/*
 * Works out which records exist, and when each was made, from the clock and a list of runs instead
 * of a stored log. Public methods that read the state take the mutex once and leave the work to
 * the Locked ones, which expect it held. Until the first subscription the log holds just the
 * history; from then on the last run sets its growth.
 */
#include "eventlog/synthetic/SyntheticEventControl.h"

#include <algorithm>
#include <cmath>

#include "core/time/TimeValue.h"

namespace qv {

SyntheticEventControl::SyntheticEventControl(const SyntheticOptions& options, SyntheticClock clock)
    : clock_(clock ? std::move(clock) : SyntheticClock(preciseNow)) {
  state_.options = options;
  state_.creationTime = clock_();
}

std::int64_t SyntheticEventControl::now() const {
  return clock_();
}

SyntheticOptions SyntheticEventControl::options() const {
  std::lock_guard lock(state_.mutex);
  return state_.options;
}

SyntheticEventControl::Extent SyntheticEventControl::extent() const {
  const std::int64_t at = now();
  std::lock_guard lock(state_.mutex);
  return extentLocked(at);
}

std::int64_t SyntheticEventControl::timeOf(std::uint64_t n) const {
  std::lock_guard lock(state_.mutex);
  return timeOfLocked(n);
}

std::optional<std::int64_t> SyntheticEventControl::nextEventTime(std::uint64_t n) const {
  std::lock_guard lock(state_.mutex);
  if (!state_.started || state_.runs.empty() || !(state_.runs.back().rate > 0)) return std::nullopt;
  return timeOfLocked(n);
}

void SyntheticEventControl::startSubscription() {
  const std::int64_t at = now();
  std::lock_guard lock(state_.mutex);
  if (!state_.started) {
    // Only the first subscription gets the burst. started must be set before the next run is
    // added, or newestLocked would ignore the burst and that run would reuse its ids.
    addRunLocked(at, state_.options.burst);
    state_.started = true;
  }
  addRunLocked(at, 0);
}

SyntheticEventControl::Extent SyntheticEventControl::extentLocked(std::int64_t at) const {
  Extent extent;
  extent.newest = newestLocked(at);
  const std::uint64_t capacity = std::max<std::uint64_t>(state_.options.logCapacity, 1);
  // With newest 250 and a capacity of 100, records 151 to 250 remain.
  extent.oldest = extent.newest > capacity ? extent.newest - capacity + 1 : 1;
  return extent;
}

std::uint64_t SyntheticEventControl::newestLocked(std::int64_t at) const {
  if (!state_.started || state_.runs.empty()) return state_.options.history;
  const Run& run = state_.runs.back();
  // Multiplying before dividing keeps whole results exact, so that a record is here exactly from its
  // own time on.
  const double elapsed = at > run.start ? static_cast<double>(at - run.start) : 0.0;
  const double generated = run.rate > 0 ? std::floor(elapsed * run.rate / kTicksPerSecond) : 0.0;
  // With first 101, burst 10 and 4 per second, 0.6 s gives floor(2.4) = 2 and so newest 112.
  return run.first + static_cast<std::uint64_t>(generated) + run.burst - 1;
}

std::int64_t SyntheticEventControl::timeOfLocked(std::uint64_t n) const {
  const std::uint64_t history = state_.options.history;
  // History ids lie 1 ms apart and the last carries the creation time.
  if (n <= history)
    return state_.creationTime - static_cast<std::int64_t>(history - n) * kTicksPerMillisecond;
  if (!state_.started) return state_.creationTime;
  const auto after = std::upper_bound(state_.runs.begin(), state_.runs.end(), n,
                                      [](std::uint64_t id, const Run& run) { return id < run.first; });
  if (after == state_.runs.begin()) return state_.creationTime;
  const Run& run = *(after - 1);
  if (n < run.first + run.burst || !(run.rate > 0)) return run.start;
  const double ticks = static_cast<double>(n - run.burst - run.first + 1) * kTicksPerSecond / run.rate;
  // Rounded up so that the time is not before the record appears. With first 101, burst 10 and 4
  // per second, record 111 is the first after the burst and comes 0.25 s in.
  return run.start + static_cast<std::int64_t>(std::ceil(ticks));
}

void SyntheticEventControl::addRunLocked(std::int64_t at, std::uint64_t burst) {
  state_.runs.push_back(Run{newestLocked(at) + 1, at, state_.options.rate, burst});
}

}  // namespace qv

/*
 * Decides when a frame may be painted. requestFrame leads to a pending frame at once or to a
 * timer, onTimer turns a deferred request into a pending one, and framePainted clears it and
 * starts the next interval.
 */
#include "app/views/logview/FramePacer.h"

#include <algorithm>

namespace qv::app {

namespace {

constexpr std::uint32_t kMinRate = 10;
constexpr std::uint32_t kMaxRate = 60;
// The timer fires a little early so that the frame lands on time; never sooner than this.
constexpr std::int64_t kTimerLeadMillis = 8;
constexpr std::int64_t kShortestDeferMillis = 10;
constexpr std::int64_t kShortRemainderMillis = 18;

}  // namespace

FramePacer::Answer FramePacer::requestFrame(std::int64_t now, std::uint32_t frameRate) {
  interval_ = 1'000'000 / std::clamp(frameRate, kMinRate, kMaxRate);
  ++requests_;
  if (pending_ || deferred_) {
    ++coalesced_;
    return Answer::Coalesced;
  }
  const std::int64_t since = now - lastFrame_;
  if (since < interval_) {
    const std::int64_t remainingMillis = (interval_ - since) / 1'000;
    // At 60 frames, 6,000 µs after the last one, 10 ms remain and the timer gets 10; at rate 10
    // after 20,000 µs, 80 remain and it gets 72.
    deferMillis_ = static_cast<std::uint32_t>(
        remainingMillis <= kShortRemainderMillis ? kShortestDeferMillis : remainingMillis - kTimerLeadMillis);
    deferred_ = true;
    ++deferrals_;
    return Answer::Deferred;
  }
  pending_ = true;
  return Answer::Pending;
}

bool FramePacer::onTimer() {
  if (!deferred_) return false;
  deferred_ = false;
  pending_ = true;
  return true;
}

void FramePacer::framePainted(std::int64_t now) {
  pending_ = false;
  lastFrame_ = now;
  ++painted_;
}

}  // namespace qv::app

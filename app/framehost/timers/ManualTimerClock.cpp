/*
 * Keeps a list of the timers made under it and fires them from advance() on simulated time.
 * Installed clocks nest per thread: each remembers the one before it and puts it back when
 * destroyed, so they must be destroyed in reverse order of construction.
 */
#include "app/framehost/timers/ManualTimerClock.h"

#include <algorithm>

#include "app/framehost/timers/FeatureTimer.h"

namespace qv::app {
namespace {

thread_local ManualTimerClock* installedClock = nullptr;

}  // namespace

ManualTimerClock::ManualTimerClock() : previous_(installedClock) {
  installedClock = this;
}

ManualTimerClock::~ManualTimerClock() {
  for (FeatureTimer* timer : timers_) {
    // Detaching the timer keeps its destructor from calling remove() on a clock that no longer
    // exists.
    timer->clock_ = nullptr;
    timer->manualActive_ = false;
  }
  installedClock = previous_;
}

ManualTimerClock* ManualTimerClock::installed() {
  return installedClock;
}

void ManualTimerClock::add(FeatureTimer& timer) {
  timers_.push_back(&timer);
}

void ManualTimerClock::remove(FeatureTimer& timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), &timer), timers_.end());
}

void ManualTimerClock::arm(FeatureTimer& timer, std::int64_t periodMs) {
  timer.manualActive_ = true;
  timer.manualPeriodMs_ = periodMs;
  timer.manualDueMs_ = nowMs_ + periodMs;
  timer.manualArmed_ = ++armings_;
}

void ManualTimerClock::advance(std::int64_t ms) {
  const std::int64_t until = nowMs_ + std::max<std::int64_t>(ms, 0);
  for (;;) {
    FeatureTimer* next = nullptr;
    // Searched afresh for each firing, because a handler may start, stop, create or destroy
    // timers, which changes both the list and which timer is due next.
    for (FeatureTimer* timer : timers_) {
      if (!timer->manualActive_ || timer->manualDueMs_ > until) continue;
      if (next == nullptr || timer->manualDueMs_ < next->manualDueMs_ ||
          (timer->manualDueMs_ == next->manualDueMs_ && timer->manualArmed_ < next->manualArmed_))
        next = timer;
    }
    if (next == nullptr) break;
    // Time moves to the timer's own moment before its handler runs, so nowMs() and any start()
    // inside it count from there. With a repeating period of 40, advance(100) fires at 40 and 80,
    // leaves the next due at 120 and ends at 100.
    nowMs_ = next->manualDueMs_;
    if (next->kind_ == FeatureTimer::Kind::OneShot) {
      // Disarmed before the handler runs, so that a handler restarting its own timer is not undone
      // afterwards.
      next->manualActive_ = false;
    } else {
      // A repeating timer of period 0 runs at every turn of the loop: here once a millisecond.
      next->manualDueMs_ = nowMs_ + std::max<std::int64_t>(next->manualPeriodMs_, 1);
      next->manualArmed_ = ++armings_;
    }
    next->onTimeout_();
  }
  nowMs_ = until;
}

}  // namespace qv::app

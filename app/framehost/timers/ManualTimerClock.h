#pragma once
// A clock moved by hand, in place of the event loop's, for the FeatureTimers made on its thread while it
// is installed (from its construction to its destruction): they fire only in advance(), each at its
// moment and in the order of their moments, so that what a timer does and what it must not do yet can
// be seen without waiting. Timers left when it goes no longer fire.

#include <cstdint>
#include <vector>

namespace qv::app {

class FeatureTimer;

class ManualTimerClock {
 public:
  ManualTimerClock();
  ~ManualTimerClock();
  ManualTimerClock(const ManualTimerClock&) = delete;
  ManualTimerClock& operator=(const ManualTimerClock&) = delete;

  // Moves the time on by `ms`, firing every timer due up to then, those started by a handler included.
  void advance(std::int64_t ms);
  // Milliseconds moved on since it was made.
  std::int64_t now() const { return nowMs_; }

  // The clock installed on this thread; null: the event loop's timers.
  static ManualTimerClock* installed();

 private:
  friend class FeatureTimer;
  void add(FeatureTimer& timer);
  void remove(FeatureTimer& timer);
  void arm(FeatureTimer& timer, std::int64_t periodMs);

  std::vector<FeatureTimer*> timers_;
  std::int64_t nowMs_ = 0;
  std::uint64_t armings_ = 0;
  ManualTimerClock* previous_ = nullptr;
};

}  // namespace qv::app

#pragma once
// A timer one feature owns, with its handler given at construction. Starting a running timer restarts
// it with the new period (that is how the one-shot timers debounce); a repeating timer runs until it
// is stopped. It fires on the thread that made it, never after it is gone. A timer made while a
// ManualTimerClock is installed on its thread fires only as that clock is moved on.

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace qv::app {

class ManualTimerClock;

class FeatureTimer {
 public:
  enum class Kind { OneShot, Repeating };

  FeatureTimer(Kind kind, std::function<void()> onTimeout);
  ~FeatureTimer();
  FeatureTimer(const FeatureTimer&) = delete;
  FeatureTimer& operator=(const FeatureTimer&) = delete;

  void start(std::int64_t periodMs);
  void stop();
  bool isActive() const;
  // Milliseconds on the clock it runs on (the manual clock's time, or the steady clock's), for spacing
  // measured against its own firings.
  std::int64_t nowMs() const;

 private:
  friend class ManualTimerClock;

  Kind kind_;
  std::function<void()> onTimeout_;
  std::unique_ptr<QTimer> timer_;      // null on a manual clock
  ManualTimerClock* clock_ = nullptr;  // the manual clock it runs on, until that clock is gone
  bool manualActive_ = false;
  std::int64_t manualPeriodMs_ = 0;
  std::int64_t manualDueMs_ = 0;
  std::uint64_t manualArmed_ = 0;  // orders timers due at the same moment as they were started
};

}  // namespace qv::app

#pragma once
// A timer one feature owns, with its handler given at construction. Starting a running timer restarts
// it with the new period (that is how the one-shot timers debounce); a repeating timer runs until it
// is stopped. It fires on the thread that made it, never after it is gone.

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace qv::app {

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
  // The period the timer runs with; 0 when it does not run.
  std::int64_t periodMs() const;

 private:
  std::unique_ptr<QTimer> timer_;
};

}  // namespace qv::app

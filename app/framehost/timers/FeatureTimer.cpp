/*
 * Drives a feature's handler from one of two backends, picked once at construction: the manual
 * clock installed on this thread, or a QTimer of its own. With a manual clock the firing state
 * lives in the manual fields, which that clock writes.
 */
#include "app/framehost/timers/FeatureTimer.h"

#include <QTimer>

#include <algorithm>

#include "app/framehost/timers/ManualTimerClock.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"

namespace qv::app {

FeatureTimer::FeatureTimer(Kind kind, std::function<void()> onTimeout)
    : kind_(kind), onTimeout_(std::move(onTimeout)), clock_(ManualTimerClock::installed()) {
  if (clock_ != nullptr) {
    clock_->add(*this);
    return;
  }
  timer_ = std::make_unique<QTimer>();
  timer_->setSingleShot(kind == Kind::OneShot);
  // The timer is also the connection's context, so destroying it ends the connection and the
  // captured `this` is not used afterwards.
  QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { onTimeout_(); });
}

FeatureTimer::~FeatureTimer() {
  if (clock_ != nullptr) clock_->remove(*this);
}

void FeatureTimer::start(std::int64_t periodMs) {
  // QTimer takes an int, so the period is held to its range: -5 becomes 0, and 3,000,000,000
  // becomes 2,147,483,647.
  const std::int64_t period = std::clamp<std::int64_t>(periodMs, 0, 0x7FFFFFFF);
  if (timer_ != nullptr) {
    timer_->start(static_cast<int>(period));
    return;
  }
  // Both pointers are null once the manual clock has been destroyed; starting then does nothing,
  // and the timer stays inactive.
  if (clock_ != nullptr) clock_->arm(*this, period);
}

void FeatureTimer::stop() {
  if (timer_ != nullptr) timer_->stop();
  manualActive_ = false;
}

bool FeatureTimer::isActive() const {
  return timer_ != nullptr ? timer_->isActive() : manualActive_;
}

std::int64_t FeatureTimer::nowMs() const {
  return clock_ != nullptr ? clock_->now() : steadyNowNs() / kNanosPerMilli;
}

}  // namespace qv::app

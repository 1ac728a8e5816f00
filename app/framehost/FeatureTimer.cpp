/*
 * Wraps a QTimer so that a feature can give its period in 64 bits and needs no Qt signal of its
 * own.
 */
#include "app/framehost/FeatureTimer.h"

#include <QTimer>

#include <algorithm>

namespace qv::app {

FeatureTimer::FeatureTimer(Kind kind, std::function<void()> onTimeout) : timer_(std::make_unique<QTimer>()) {
  timer_->setSingleShot(kind == Kind::OneShot);
  QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), std::move(onTimeout));
}

FeatureTimer::~FeatureTimer() = default;

void FeatureTimer::start(std::int64_t periodMs) {
  // QTimer takes an int: a negative period becomes 0, and one above 0x7FFFFFFF stops at that limit
  // where a plain cast would change its value.
  timer_->start(static_cast<int>(std::clamp<std::int64_t>(periodMs, 0, 0x7FFFFFFF)));
}

void FeatureTimer::stop() {
  timer_->stop();
}

bool FeatureTimer::isActive() const {
  return timer_->isActive();
}

std::int64_t FeatureTimer::periodMs() const {
  return timer_->isActive() ? timer_->interval() : 0;
}

}  // namespace qv::app

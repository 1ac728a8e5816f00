/*
 * Maps numbers to QTimers created on first start and kept for reuse; killing one only stops it.
 * The timers are children of the owner, which deletes them, while timeouts reach the single
 * handler with their number.
 */
#include "app/framehost/timers/NumberedTimers.h"

#include <QTimer>

#include <algorithm>

namespace qv::app {

NumberedTimers::NumberedTimers(QObject& owner, std::function<void(int)> onTimer)
    : owner_(owner), onTimer_(std::move(onTimer)) {}

void NumberedTimers::start(int number, std::int64_t periodMs) {
  QTimer*& timer = timers_[number];
  // The connection is made only with the timer itself, so restarting a number does not make its
  // handler run twice per timeout.
  if (timer == nullptr) {
    timer = new QTimer(&owner_);
    QObject::connect(timer, &QTimer::timeout, &owner_, [this, number] { onTimer_(number); });
  }
  timer->start(static_cast<int>(std::clamp<std::int64_t>(periodMs, 0, 0x7FFFFFFF)));
}

void NumberedTimers::kill(int number) {
  if (auto found = timers_.find(number); found != timers_.end()) found->second->stop();
}

void NumberedTimers::killAll() {
  for (auto& [number, timer] : timers_) timer->stop();
}

bool NumberedTimers::isActive(int number) const {
  const auto found = timers_.find(number);
  return found != timers_.end() && found->second->isActive();
}

std::int64_t NumberedTimers::period(int number) const {
  // isActive() has already found the number, so at() cannot throw here.
  return isActive(number) ? timers_.at(number)->interval() : 0;
}

}  // namespace qv::app

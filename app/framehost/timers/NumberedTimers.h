#pragma once
// A widget's own timers by number (the Explorer panel's). As with window timers, starting a running timer
// restarts it with the new period (that is how the one-shot timers debounce), and a timer repeats until it is
// killed: a one-shot handler kills its own timer first.

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

class QTimer;

namespace qv::app {

class NumberedTimers {
 public:
  // `onTimer` runs on the owner's thread with the number of the timer that fired.
  NumberedTimers(QObject& owner, std::function<void(int)> onTimer);
  NumberedTimers(const NumberedTimers&) = delete;
  NumberedTimers& operator=(const NumberedTimers&) = delete;

  void start(int number, std::int64_t periodMs);
  void kill(int number);
  void killAll();
  bool isActive(int number) const;
  // The period the timer runs with; 0 when it does not run.
  std::int64_t period(int number) const;

 private:
  QObject& owner_;
  std::function<void(int)> onTimer_;
  std::map<int, QTimer*> timers_;  // children of the owner
};

}  // namespace qv::app

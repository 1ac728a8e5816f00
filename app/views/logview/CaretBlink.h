#pragma once
// The blink of the log view's caret: visible after every caret move, then toggled on each tick of the
// blink timer until the caret has been still for the time-out, when it stays visible and the timer
// stops (a caret that blinks for ever keeps waking the machine).

#include <cstdint>

namespace qv::app {

class CaretBlink {
 public:
  static constexpr std::int64_t kTimeoutMs = 5'000;

  // The timer interval for the desktop's flash time (a whole on-off cycle, in ms); 0 for no blinking.
  static int intervalFor(int flashTimeMs) { return flashTimeMs > 0 ? flashTimeMs / 2 : 0; }

  // A caret move or a focus gain at `nowMs`: the caret shows, and the time-out starts again.
  void restart(std::int64_t nowMs) {
    shown_ = true;
    lastActivityMs_ = nowMs;
  }
  // One timer tick; false when the timer should stop (unfocused or still for the time-out).
  bool tick(std::int64_t nowMs, bool focused) {
    if (focused && nowMs - lastActivityMs_ < kTimeoutMs) {
      shown_ = !shown_;
      return true;
    }
    shown_ = true;
    return false;
  }

  bool shown() const { return shown_; }

 private:
  bool shown_ = true;
  std::int64_t lastActivityMs_ = 0;
};

}  // namespace qv::app

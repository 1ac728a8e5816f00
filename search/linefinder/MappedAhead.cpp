#include "search/linefinder/MappedAhead.h"

#include <algorithm>

#include "sources/lines/StepReadChoice.h"

namespace qv {

namespace {

// One choice a thread: its searches, one file after another, meet the same page cache.
StepReadChoice& choice() {
  thread_local StepReadChoice choice;
  return choice;
}

}  // namespace

bool MappedAhead::dropWindow() {
  if (!window_) return true;
  const bool damaged = window_->damaged();
  window_.reset();
  return !damaged;
}

bool MappedAhead::release() {
  stepOpen_ = false;
  return dropWindow();
}

bool MappedAhead::take(int handle, std::uint64_t from, std::uint64_t to, std::uint64_t end,
                       std::uint64_t overlap, std::span<const std::uint8_t>& bytes) {
  bytes = {};
  // A read again inside the map held (the bytes of a match that reached past a piece) is served there.
  if (window_ && from >= windowStart_ && to <= windowStart_ + window_->size()) {
    bytes = std::span(window_->data() + (from - windowStart_), window_->size() - (from - windowStart_));
    return true;
  }
  if (stepOpen_ && (from < stepStart_ || from >= stepEnd_)) {
    stepOpen_ = false;
    // The map is let go first: its teardown is part of what the step cost.
    if (!dropWindow()) return false;
    // A step is timed once its bytes are all searched, not when the search went back inside it.
    if (stepTimed_ && from >= stepEnd_ && stepThread_ == std::this_thread::get_id()) {
      choice().record(stepMapped_, stepEnd_ - stepStart_, StepReadChoice::stepClock(false) - stepStarted_);
    }
  }
  if (!stepOpen_) {
    if (handle < 0 || end <= from || end - from < kStepBytes) return dropWindow();
    stepOpen_ = true;
    stepMapped_ = choice().mapNext();
    stepTimed_ = true;
    stepStart_ = from;
    stepEnd_ = from + kStepBytes;
    stepStarted_ = StepReadChoice::stepClock(false);
    stepThread_ = std::this_thread::get_id();
  }
  if (!dropWindow()) return false;
  if (!stepMapped_) return true;
  const std::uint64_t mapEnd = std::min(end, std::max(to, stepEnd_ + overlap));
  if (auto window = MappedWindow::mapResident(handle, from, mapEnd - from)) {
    window_.emplace(std::move(*window));
    windowStart_ = from;
    bytes = std::span(window_->data(), window_->size());
    return true;
  }
  // Not resident, or no guard free: the step is read, and not timed, as it paid for both ways.
  stepMapped_ = false;
  stepTimed_ = false;
  return true;
}

}  // namespace qv

/*
 * Times the steps of two ways of reading per byte and picks the cheaper for the next one. Each
 * step calls mapNext() first and record() after it, because record() judges the result by the step
 * number and try state that mapNext() left. Mapping is measured first, then reading, and only then
 * are the two costs compared.
 */
#include "sources/lines/StepReadChoice.h"

#include <time.h>

#include <algorithm>

namespace qv {

namespace {

// Steps of one way still count as in a row across a try of the other.
constexpr std::uint32_t kStepsInARow = StepReadChoice::kTrySteps + 1;
constexpr double kFloorRise = 1.05;

}  // namespace

void StepReadChoice::Cost::add(double cost, bool inARow) {
  // With a floor of 1.0 and steps that now cost 2.0, the floor goes to 1.05, then 1.1025, and
  // reaches 2.0 at the fifteenth step; a cheaper step lowers it at once.
  floor = inARow ? std::min(cost, floor * kFloorRise) : cost;
}

void StepReadChoice::startTry(bool map) {
  tryMaps_ = map;
  tryLeft_ = kTrySteps;
  tryWasCheaper_ = mappedCheaper();
  tryCounts_ = mapped_.floor != 0 && read_.floor != 0;
  lastTry_ = steps_;
}

bool StepReadChoice::mapNext() {
  ++steps_;
  inTry_ = true;
  if (tryLeft_ == 0) {
    if (mapped_.floor == 0) {
      startTry(true);
    } else if (read_.floor == 0) {
      startTry(false);
    } else if (steps_ - lastTry_ >= tryEvery_) {
      startTry(!mappedCheaper());
    } else {
      inTry_ = false;
      return mappedCheaper();
    }
  }
  --tryLeft_;
  return tryMaps_;
}

void StepReadChoice::record(bool mapped, std::uint64_t bytes, std::uint64_t nanoseconds) {
  if (bytes == 0) return;
  // Never 0, which stands for "not measured".
  const double cost = (static_cast<double>(nanoseconds) + 1) / static_cast<double>(bytes);
  const bool wasCheaper = mappedCheaper();
  const bool trying = inTry_ && mapped == tryMaps_;
  Cost& kept = mapped ? mapped_ : read_;
  // A way taken at step 10 and again at step 13, after a two-step try of the other, is still in a
  // row: 13 - 10 = 3.
  kept.add(cost, kept.floor != 0 && steps_ - kept.step <= kStepsInARow);
  kept.step = steps_;
  if (mapped_.floor == 0 || read_.floor == 0) return;
  if (trying) {
    // The try's end tells whether the way it took stays the dearer.
    if (tryLeft_ != 0 || !tryCounts_) return;
    if (mappedCheaper() != tryWasCheaper_) {
      tryEvery_ = kTryOtherEvery;
      lastTry_ = steps_;
    } else {
      // The wait goes from 32 to 64, 128 and 256, then stays there.
      tryEvery_ = std::min(2 * tryEvery_, kTryOtherAtMost);
    }
  } else if (mappedCheaper() != wasCheaper) {
    tryEvery_ = kTryOtherEvery;
    lastTry_ = steps_;
  }
}

std::uint64_t StepReadChoice::stepClock(bool parallel) {
  timespec now{};
  ::clock_gettime(parallel ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace qv

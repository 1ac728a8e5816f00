#include "sources/lines/StepReadChoice.h"

#include <time.h>

#include <algorithm>

namespace qv {

namespace {

// The weight of the newest step in the cost of the way taken step after step: one slow step (the thread
// was preempted) moves it a quarter. A cost from a try of the other way is taken whole, as the one it
// replaces is many steps old.
constexpr double kNewestWeight = 0.25;
constexpr std::uint32_t kStepsInARow = 2;

}  // namespace

bool StepReadChoice::mapNext() {
  ++steps_;
  if (mapped_.perByte == 0) return true;
  if (read_.perByte == 0) return false;
  if (steps_ - lastTry_ < tryEvery_) return mappedCheaper();
  lastTry_ = steps_;
  return !mappedCheaper();
}

void StepReadChoice::record(bool mapped, std::uint64_t bytes, std::uint64_t nanoseconds) {
  if (bytes == 0) return;
  // Never 0, which stands for "not measured".
  const double cost = (static_cast<double>(nanoseconds) + 1) / static_cast<double>(bytes);
  const bool measured = mapped_.perByte != 0 && read_.perByte != 0;
  const bool wasCheaper = mappedCheaper();
  Cost& kept = mapped ? mapped_ : read_;
  const bool inARow = kept.perByte != 0 && steps_ - kept.step <= kStepsInARow;
  kept.perByte = inARow ? kept.perByte + kNewestWeight * (cost - kept.perByte) : cost;
  kept.step = steps_;
  if (!measured) return;
  if (mappedCheaper() != wasCheaper) {
    tryEvery_ = kTryOtherEvery;
    lastTry_ = steps_;
  } else if (mapped != wasCheaper) {
    tryEvery_ = std::min(2 * tryEvery_, kTryOtherAtMost);
  }
}

std::uint64_t StepReadChoice::stepClock(bool parallel) {
  timespec now{};
  ::clock_gettime(parallel ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

}  // namespace qv

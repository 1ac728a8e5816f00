#include "core/diagnostics/PerfClock.h"

#include <atomic>
#include <ctime>

#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"

namespace qv {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;

std::atomic<std::int64_t> gAdoptedStart{0};

}  // namespace

std::int64_t perfCounterNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

std::int64_t perfCounterFrequency() {
  return kNanosPerSecond;
}

std::uint64_t perfCounterMicros(std::int64_t difference, std::int64_t frequency) {
  if (difference <= 0 || frequency <= 0) return 0;
  const auto d = static_cast<std::uint64_t>(difference);
  const auto f = static_cast<std::uint64_t>(frequency);
  // Whole seconds and the remainder apart: d * 1,000,000 alone overflows after hours of nanoseconds.
  return (d % f) * kMicrosPerSecond / f + (d / f) * kMicrosPerSecond;
}

std::uint64_t qpcMicrosSince(std::int64_t start) {
  static const std::int64_t frequency = perfCounterFrequency();
  return perfCounterMicros(perfCounterNow() - start, frequency);
}

std::int64_t processStartTime() {
  static const std::int64_t start = [] {
    const std::int64_t adopted = gAdoptedStart.load();
    return adopted != 0 ? adopted : steadyNowNs();
  }();
  return start;
}

bool adoptProcessStartTime(std::int64_t start) {
  // A time of the future, or of before this machine started, is not a start of this process.
  if (start <= 0 || start > steadyNowNs()) return false;
  gAdoptedStart.store(start);
  return true;
}

}  // namespace qv

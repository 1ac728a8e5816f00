#pragma once
// The growth meter of an open log: two counters (bytes and complete lines) observed over time, turned
// into rates per second over a window of the last one to about two seconds.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace qv {

struct RateReading {
  double firstPerSecond = 0;
  double secondPerSecond = 0;
  std::uint64_t firstGrowth = 0;  // since the first observation
  std::uint64_t secondGrowth = 0;
  std::int64_t time = 0;  // 100-ns ticks
  bool valid = false;     // the rates are measured
};

class RateMeter {
 public:
  static constexpr std::size_t kMaxObservations = 32;
  static constexpr std::int64_t kObservationTicks = 2'500'000;  // 250 ms
  static constexpr std::int64_t kStaleTicks = 20'000'000;       // 2 s
  static constexpr std::int64_t kWindowTicks = 10'000'000;      // 1 s

  // A counter that shrinks, or a clock that goes back, starts the meter afresh.
  const RateReading& update(std::int64_t now, std::uint64_t first, std::uint64_t second);
  void reset();
  const RateReading& last() const { return last_; }
  bool empty() const { return history_.empty(); }

 private:
  struct Observation {
    std::int64_t time = 0;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
  };

  void record(std::int64_t now, std::uint64_t first, std::uint64_t second);
  std::size_t baseIndex(std::int64_t now) const;

  std::deque<Observation> history_;
  std::uint64_t startFirst_ = 0;
  std::uint64_t startSecond_ = 0;
  RateReading last_;
};

}  // namespace qv

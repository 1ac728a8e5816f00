#pragma once
// The shared state of one generator of test events: its settings, when it was made, and its runs. The
// log's extent is always computed from these at the current time, under the mutex.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "eventlog/synthetic/SyntheticOptions.h"

namespace qv {

// UTC ticks; the precise system clock unless a test hands its own.
using SyntheticClock = std::function<std::int64_t()>;

class SyntheticEventControl {
 public:
  // A stretch of generation: `burst` events at `start`, then `rate` per second from record `first`.
  struct Run {
    std::uint64_t first = 0;
    std::int64_t start = 0;
    double rate = 0;
    std::uint64_t burst = 0;
  };

  struct State {
    mutable std::mutex mutex;
    SyntheticOptions options;
    std::int64_t creationTime = 0;
    bool started = false;
    std::vector<Run> runs;  // in order of first record id
  };

  // The extent of the log at one moment.
  struct Extent {
    std::uint64_t oldest = 1;
    std::uint64_t newest = 0;  // 0: the log is empty
  };

  explicit SyntheticEventControl(const SyntheticOptions& options, SyntheticClock clock = {});

  std::int64_t now() const;
  SyntheticOptions options() const;
  Extent extent() const;
  // The creation time of record `n`; for a record not written yet, when it will be.
  std::int64_t timeOf(std::uint64_t n) const;
  // The time of the next record after `newest` while the generator runs at a positive rate.
  std::optional<std::int64_t> nextEventTime(std::uint64_t n) const;
  // Starts the generator once, and restarts its rate clock from the present.
  void startSubscription();

 private:
  Extent extentLocked(std::int64_t now) const;
  std::uint64_t newestLocked(std::int64_t now) const;
  std::int64_t timeOfLocked(std::uint64_t n) const;
  void addRunLocked(std::int64_t now, std::uint64_t burst);

  SyntheticClock clock_;
  State state_;
};

}  // namespace qv

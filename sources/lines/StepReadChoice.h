#pragma once
// How a thread reads the steps of a line index that could be mapped: from a map of the file's pages, or
// copied into a buffer by read(). Neither is faster everywhere. A map saves the copy but sets up and tears
// down each page's entry, which costs more than the copy when the page cache holds the file in single
// pages (a file read back in under memory pressure), and less when it holds large folios. So both ways
// are timed: the cheaper one is taken, and the other is tried again now and then.

#include <cstdint>

namespace qv {

class StepReadChoice {
 public:
  // Every this many steps the way not taken is taken for kTrySteps steps, to see whether it has become the
  // cheaper; each try that finds it dearer still doubles the wait before the next, up to kTryOtherAtMost
  // steps, so that a page cache that stays as it is costs few tries. A turn of the choice starts the
  // waits again.
  static constexpr std::uint32_t kTryOtherEvery = 32;
  static constexpr std::uint32_t kTryOtherAtMost = 256;
  // A try's cost is the lower of its steps': a step is only ever slowed (the thread preempted, the memory
  // shared, the first step of a process), so one step alone could make either way look dearer.
  static constexpr std::uint32_t kTrySteps = 2;

  // Whether the next step is to be mapped.
  bool mapNext();
  // The step mapNext() was asked for, done the way it chose (or the other): `bytes` in `nanoseconds`.
  void record(bool mapped, std::uint64_t bytes, std::uint64_t nanoseconds);
  // Nanoseconds to time a step by: the thread's own time (in the kernel too, where the copy and the page
  // faults are) when it reads alone, so another process taking the core does not count against the way it
  // took; the clock when helpers read beside it.
  static std::uint64_t stepClock(bool parallel);

 private:
  // A way's cost: the lowest a step of it cost of late, rising by at most kFloorRise a step while the way
  // is taken in a row. Steps are slowed now and then, both ways alike and often several in a row (the
  // memory shared with other work), but never sped up: a slowed run must last about seven steps to turn
  // the choice between ways that differ by a third, while a lasting doubling turns it within fifteen.
  struct Cost {
    double floor = 0;  // nanoseconds a byte; 0 before the first step
    std::uint32_t step = 0;

    // A step not in a row with the way's last starts its cost again: the one it replaces is many steps old.
    void add(double cost, bool inARow);
  };

  bool mappedCheaper() const { return mapped_.floor <= read_.floor; }
  void startTry(bool map);

  Cost mapped_;
  Cost read_;
  std::uint32_t steps_ = 0;
  std::uint32_t tryEvery_ = kTryOtherEvery;
  std::uint32_t lastTry_ = 0;   // the step of the last try, or of the last turn
  std::uint32_t tryLeft_ = 0;   // steps of the try under way still to be taken
  bool inTry_ = false;          // whether the step mapNext() chose last is a try's
  bool tryMaps_ = false;        // the way the try under way takes
  bool tryWasCheaper_ = false;  // which way was the cheaper when the try began
  bool tryCounts_ = false;      // whether the try tells the wait before the next (not the first ones)
};

}  // namespace qv

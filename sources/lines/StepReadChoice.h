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
  // Every this many steps the way not taken is taken once, to see whether it has become the cheaper; each
  // try that finds it dearer still doubles the wait before the next, up to kTryOtherAtMost steps, so that
  // a page cache that stays as it is costs few tries. A turn of the choice starts the waits again.
  static constexpr std::uint32_t kTryOtherEvery = 32;
  static constexpr std::uint32_t kTryOtherAtMost = 256;

  // Whether the next step is to be mapped.
  bool mapNext();
  // The step mapNext() was asked for, done the way it chose (or the other): `bytes` in `nanoseconds`.
  void record(bool mapped, std::uint64_t bytes, std::uint64_t nanoseconds);
  // Nanoseconds to time a step by: the thread's own time (in the kernel too, where the copy and the page
  // faults are) when it reads alone, so another process taking the core does not count against the way it
  // took; the clock when helpers read beside it.
  static std::uint64_t stepClock(bool parallel);

 private:
  struct Cost {
    double perByte = 0;  // nanoseconds, smoothed over the steps taken in a row; 0 before the first
    std::uint32_t step = 0;
  };

  bool mappedCheaper() const { return mapped_.perByte <= read_.perByte; }

  Cost mapped_;
  Cost read_;
  std::uint32_t steps_ = 0;
  std::uint32_t tryEvery_ = kTryOtherEvery;
  std::uint32_t lastTry_ = 0;  // the step of the last try, or of the last turn
};

}  // namespace qv

#pragma once
// Counts the lines on which a regular expression gave up, so that one bad line is skipped but a
// pattern that gives up on much of the data stops the search as too expensive.

#include <cstdint>

namespace qv::scan {

struct RegexLimitTally {
  static constexpr std::uint64_t kMaxInARow = 16;
  static constexpr std::uint64_t kMaxOverLimit = 256;
  static constexpr std::uint64_t kShareFloor = 16;  // the share rule applies from this many lines on
  static constexpr std::uint64_t kMaxSharePercent = 5;

  std::uint64_t tested = 0;
  std::uint64_t overLimit = 0;
  std::uint64_t overInARow = 0;
  bool tripped = false;  // sticky

  // A line tested to its end.
  void noteTested(std::uint64_t lines = 1) {
    tested += lines;
    overInARow = 0;
  }
  // A line over the limit; true when the search must stop.
  bool noteOverLimit();
};

}  // namespace qv::scan

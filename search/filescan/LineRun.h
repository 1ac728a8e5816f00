#pragma once
// A run of whole lines at the start of a byte range, walked by their ends alone, for the sequential path
// to count lines that a byte filter rules out without looking at them one at a time.

#include <cstddef>
#include <cstdint>

namespace qv::scan {

struct LineRun {
  std::size_t bytes = 0;    // the lines' bytes, terminators included
  std::uint64_t lines = 0;  // how many
  std::uint64_t cost = 0;   // the budget they take: each line's length, at least the least cost
};

struct LineRunLimits {
  std::size_t before = 0;      // a line is taken only when its content ends before this offset
  std::size_t maxContent = 0;  // nor when its content is longer (the line limit: it would be cut)
  std::uint64_t minCost = 0;   // the least cost of a line
  std::uint64_t budget = 0;    // the walk ends with the line that spends it
};

// The lines from the start of `data` that end within the `size` bytes, as the sequential reader frames
// them (LF, CR or CR LF; a CR at the last byte waits for the next one), while each meets the limits.
LineRun wholeLinesBefore(const std::uint8_t* data, std::size_t size, const LineRunLimits& limits);

}  // namespace qv::scan

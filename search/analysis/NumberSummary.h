#pragma once
// The summary of a number over rows: how many numbers, their sum, minimum and maximum, and the rows
// that gave no number.

#include <cstdint>
#include <optional>

namespace qv {

struct NumberSummary {
  std::uint64_t count = 0;      // numbers added
  std::uint64_t notNumber = 0;  // values that were not numbers (kept overall only)
  std::uint64_t missing = 0;    // rows without a value
  double sum = 0;
  double min = 0;  // meaningful only when `count` is above 0
  double max = 0;

  void add(double value) {
    if (count == 0 || value < min) min = value;
    if (count == 0 || value > max) max = value;
    sum += value;
    ++count;
  }
  std::optional<double> average() const {
    if (count == 0) return std::nullopt;
    return sum / static_cast<double>(count);
  }
};

}  // namespace qv

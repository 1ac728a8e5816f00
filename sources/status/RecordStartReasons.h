#pragma once
// The reasons content detection gives for the application-log candidate, from what its sample showed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct RecordStartCounts {
  std::uint64_t sampled = 0;        // n: lines sampled
  std::uint64_t withComponent = 0;  // c: lines with a component
  std::uint64_t withContext = 0;    // x: lines with a [context] segment
};

// Appends, in order: "k record starts <label>", the component and context counts when not 0, the
// lines that start no record when k < n, and "k/n sampled lines start a record". `label` names the
// head found: "[timestamp] [severity]", "timestamp + severity" or the one timestamp layout's text.
void recordStartReasons(std::vector<std::u16string>& reasons, std::uint64_t recordStarts,
                        std::u16string_view label, const RecordStartCounts& counts);

}  // namespace qv

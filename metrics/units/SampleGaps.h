#pragma once
// Where a series of samples has no data: collection stopped for a while, the process it follows
// restarted, or the counter gave no valid value.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "metrics/series/MetricSample.h"

namespace qv {

struct SampleGap {
  std::int64_t start = 0;  // 100-ns ticks since 1601 UTC
  std::int64_t end = 0;
  std::u16string_view reason;  // "noSamples", "processRestarted" or "noValue"

  friend bool operator==(const SampleGap&, const SampleGap&) = default;
};

inline constexpr std::size_t kMaxSampleGaps = 64;

// The gaps of samples in time order collected every `intervalMs` (at least 1000): a distance above
// two and a half intervals, or a sample flagged after a gap or a restart, and each run of samples
// without a valid value. At most kMaxSampleGaps.
std::vector<SampleGap> metricGaps(std::span<const MetricSample> samples, std::uint64_t intervalMs);

}  // namespace qv

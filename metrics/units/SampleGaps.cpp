#include "metrics/units/SampleGaps.h"

#include <algorithm>

namespace qv {

std::vector<SampleGap> metricGaps(std::span<const MetricSample> samples, std::uint64_t intervalMs) {
  std::vector<SampleGap> gaps;
  // Two and a half intervals, in 100-ns ticks.
  const auto limit = static_cast<std::int64_t>(std::max<std::uint64_t>(intervalMs, 1000)) * 25'000;
  // A flag and a time rather than an optional: g++ 12 at -O3 takes the optional's value for unset.
  bool missing = false;
  std::int64_t missingSince = 0;
  const auto full = [&gaps] { return gaps.size() >= kMaxSampleGaps; };
  for (std::size_t i = 0; i < samples.size() && !full(); ++i) {
    const MetricSample& sample = samples[i];
    if (i > 0) {
      const std::int64_t previous = samples[i - 1].time;
      if ((sample.flags & kSampleProcessRestarted) != 0)
        gaps.push_back({previous, sample.time, u"processRestarted"});
      else if ((sample.flags & kSampleAfterGap) != 0 || sample.time - previous > limit)
        gaps.push_back({previous, sample.time, u"noSamples"});
      if (full()) break;
    }
    if (sample.quality != MetricQuality::Valid) {
      if (!missing) missingSince = sample.time;
      missing = true;
    } else if (missing) {
      gaps.push_back({missingSince, sample.time, u"noValue"});
      missing = false;
    }
  }
  if (missing && !full() && !samples.empty()) gaps.push_back({missingSince, samples.back().time, u"noValue"});
  return gaps;
}

}  // namespace qv

// The gaps of a series: pauses in collection, restarts of the followed process and runs without a
// valid value, and the limit of the list.

#include "metrics/units/SampleGaps.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr std::int64_t kGapSecond = 10'000'000;

MetricSample sampleAt(std::int64_t seconds, bool valid = true, std::uint8_t flags = 0) {
  MetricSample sample;
  sample.time = seconds * kGapSecond;
  sample.value = valid ? 1 : 0;
  sample.quality = valid ? MetricQuality::Valid : MetricQuality::NotRunning;
  sample.flags = flags;
  return sample;
}

TEST(SampleGapsTest, PausesRestartsAndMissingValuesAreGaps) {
  const std::vector<MetricSample> samples = {
      sampleAt(0),
      sampleAt(1),
      sampleAt(5),                                 // 4 s after the last at a 1 s interval: a pause
      sampleAt(6, true, kSampleProcessRestarted),  // a restart wins over the after-gap flag
      sampleAt(7, false),
      sampleAt(8, false),
      sampleAt(9, true, kSampleAfterGap),
      sampleAt(10),
      sampleAt(11, false),
  };
  const std::vector<SampleGap> gaps = metricGaps(samples, 1000);
  const std::vector<SampleGap> expected = {
      {1 * kGapSecond, 5 * kGapSecond, u"noSamples"}, {5 * kGapSecond, 6 * kGapSecond, u"processRestarted"},
      {8 * kGapSecond, 9 * kGapSecond, u"noSamples"}, {7 * kGapSecond, 9 * kGapSecond, u"noValue"},
      {11 * kGapSecond, 11 * kGapSecond, u"noValue"},
  };
  EXPECT_EQ(gaps, expected);
}

TEST(SampleGapsTest, TheLimitFollowsTheIntervalRaisedToOneSecond) {
  const std::vector<MetricSample> samples = {sampleAt(0), sampleAt(12), sampleAt(14)};
  // Every 5 s: 12 s is within two and a half intervals.
  EXPECT_TRUE(metricGaps(samples, 5000).empty());
  // An interval of 100 ms counts as 1 s: 2 s is within the limit, 12 s is not.
  EXPECT_EQ(metricGaps(samples, 100), (std::vector<SampleGap>{{0, 12 * kGapSecond, u"noSamples"}}));
  EXPECT_TRUE(metricGaps({}, 1000).empty());
}

TEST(SampleGapsTest, TheListStopsAtSixtyFourGaps) {
  std::vector<MetricSample> samples;
  for (int i = 0; i < 200; ++i) samples.push_back(sampleAt(i * 10));
  const std::vector<SampleGap> gaps = metricGaps(samples, 1000);
  ASSERT_EQ(gaps.size(), kMaxSampleGaps);
  EXPECT_EQ(gaps.back().end, 640 * kGapSecond);
}

}  // namespace
}  // namespace qv

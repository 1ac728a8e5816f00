/*
 * Exercises the ring of samples behind one metric: how a reading is scaled, flagged and stored,
 * and how ranges of it are read back as statistics or buckets. Samples are appended in time order
 * and the oldest make way once the slots are full. Most tests use one sample a second whose value
 * equals its position, so expected results can be worked out from the times. Statistics include
 * both ends of their range, whereas buckets leave out the end.
 */
#include "metrics/series/MetricSeries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/time/TimeValue.h"

namespace qv {
namespace {

constexpr std::int64_t kSeriesT0 = 133'000'000'000'000'000;  // some day in 2022, in ticks
// The sampling interval is given in milliseconds, the sample times in ticks.
constexpr std::uint64_t kSecondMs = 1000;

MetricReading validReading(double value, std::uint32_t pid = 0) {
  MetricReading reading;
  reading.value = value;
  reading.quality = MetricQuality::Valid;
  reading.processId = pid;
  return reading;
}

// For readings without a value: the quality alone says why there is none.
MetricReading readingOf(MetricQuality quality) {
  MetricReading reading;
  reading.quality = quality;
  return reading;
}

// One sample a second from kSeriesT0, valued by its position.
MetricSeries seriesOfSeconds(std::size_t count, std::size_t slots) {
  MetricSeries series{MetricDefinition{}};
  // The capacity is set before the first append, so a count above it makes the ring wrap.
  series.resize(slots);
  for (std::size_t i = 0; i < count; ++i)
    series.append(validReading(static_cast<double>(i)),
                  kSeriesT0 + static_cast<std::int64_t>(i) * kTicksPerSecond, kSecondMs, {}, 1);
  return series;
}

TEST(MetricSeriesTest, ValidValueIsScaledAndSharedOverProcessors) {
  MetricDefinition definition;
  definition.scale = 1024;
  definition.normalize = MetricNormalize::Machine;
  MetricSeries series(definition);
  // 3.0 * 1024 / 8 processors = 384.
  series.append(validReading(3.0), kSeriesT0, kSecondMs, {}, 8);
  // A reading without a value still takes a slot and the next sequence number.
  series.append(readingOf(MetricQuality::WarmingUp), kSeriesT0 + 1, kSecondMs, {}, 8);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_DOUBLE_EQ(series.at(0).value, 384.0);
  EXPECT_EQ(series.at(0).sequence, 1u);
  EXPECT_EQ(series.at(1).value, 0.0);  // no value unless valid
  EXPECT_EQ(series.at(1).sequence, 2u);
}

TEST(MetricSeriesTest, FlagsMarkGapsRestartsAndClockSteps) {
  struct Case {
    const char* what;
    std::int64_t secondTime;
    std::uint32_t secondPid;
    std::uint8_t flags;
    std::int64_t storedTime;
  };
  // The interval is one second, and the limit for a gap lies between 2.4 and 2.6 of them. A pid of
  // 0 does not count as another process, so only 7 after 5 is a restart. When the clock goes back,
  // the sample gets the time of the one before it, so stored times never decrease.
  const Case cases[] = {
      {"2.4 intervals later", kSeriesT0 + 24 * kTicksPerSecond / 10, 0, 0,
       kSeriesT0 + 24 * kTicksPerSecond / 10},
      {"2.6 intervals later", kSeriesT0 + 26 * kTicksPerSecond / 10, 0, kSampleAfterGap,
       kSeriesT0 + 26 * kTicksPerSecond / 10},
      {"another process", kSeriesT0 + kTicksPerSecond, 7, kSampleProcessRestarted,
       kSeriesT0 + kTicksPerSecond},
      {"the same process", kSeriesT0 + kTicksPerSecond, 5, 0, kSeriesT0 + kTicksPerSecond},
      {"the clock went back", kSeriesT0 - kTicksPerSecond, 0, kSampleTimeClamped, kSeriesT0},
  };
  for (const Case& c : cases) {
    MetricSeries series{MetricDefinition{}};
    series.append(validReading(1, 5), kSeriesT0, kSecondMs, {}, 1);
    series.append(validReading(2, c.secondPid), c.secondTime, kSecondMs, {}, 1);
    EXPECT_EQ(series.at(1).flags, c.flags) << c.what;
    EXPECT_EQ(series.at(1).time, c.storedTime) << c.what;
  }
}

TEST(MetricSeriesTest, RingKeepsTheNewestSamplesInOrder) {
  // Values 0 to 904 go into 901 slots, so the first four are overwritten and the oldest one left
  // is 4.
  MetricSeries full = seriesOfSeconds(905, 901);  // wrapped round
  ASSERT_EQ(full.size(), 901u);
  EXPECT_EQ(full.at(0).value, 4.0);
  // Walks that cross the ring's seam (slot 900 to slot 0): seconds 898..903 hold values 898..903.
  const std::int64_t seam = kSeriesT0 + 898 * kTicksPerSecond;
  // Both ends count: six samples from 898 to 903, with a mean of 5403 / 6 = 900.5.
  EXPECT_EQ(full.statistics(seam, seam + 5 * kTicksPerSecond),
            (MetricStatistics{6, 0, 898, 903, 900.5, 898, 903}));
  // Six seconds in three buckets make two seconds each, the first holding 898 and 899. The sample
  // of second 904 lies exactly at the end and is left out.
  const auto across = full.buckets(seam, seam + 6 * kTicksPerSecond, 3);
  ASSERT_EQ(across.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(across[i], (MetricBucket{898.0 + 2 * i, 899.0 + 2 * i, 899.0 + 2 * i, 2, true, false, false,
                                       MetricQuality::Valid}))
        << i;
  // Shrinking keeps the newest 301 values, 604 to 904, and must put them in order although the old
  // ring had wrapped.
  full.resize(301);
  ASSERT_EQ(full.size(), 301u);
  for (std::size_t i = 0; i < 301; ++i) ASSERT_EQ(full.at(i).value, static_cast<double>(604 + i)) << i;
  // A request for no slots still leaves one, which holds the newest sample.
  full.resize(0);
  EXPECT_EQ(full.slots(), 1u);
  EXPECT_EQ(full.newest()->value, 904.0);
}

TEST(MetricSeriesTest, StatisticsCountOnlyValidSamplesInTheRange) {
  MetricSeries series = seriesOfSeconds(10, 20);
  series.append(readingOf(MetricQuality::NotRunning), kSeriesT0 + 10 * kTicksPerSecond, kSecondMs, {}, 1);
  // Seconds 2 to 10 hold eight values, 2 to 9, with a mean of 44 / 8 = 5.5. The NotRunning sample
  // at second 10 is counted separately and does not pull the mean down.
  const MetricStatistics stats =
      series.statistics(kSeriesT0 + 2 * kTicksPerSecond, kSeriesT0 + 10 * kTicksPerSecond);
  EXPECT_EQ(stats, (MetricStatistics{8, 1, 2, 9, 5.5, 2, 9}));

  MetricSeries warming{MetricDefinition{}};
  warming.append(readingOf(MetricQuality::WarmingUp), kSeriesT0, kSecondMs, {}, 1);
  // A range of a single tick includes the sample at that tick. With no valid sample the values
  // stay 0, so the count of valid samples must be looked at first.
  EXPECT_EQ(warming.statistics(kSeriesT0, kSeriesT0), (MetricStatistics{0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(series.statistics(kSeriesT0 + 1, kSeriesT0), MetricStatistics{});  // to before from
}

TEST(MetricSeriesTest, SampleAtOrBeforeTakesTheNewestNotLater) {
  const MetricSeries series = seriesOfSeconds(5, 10);
  // Five ticks after second 2 the sample of second 2 still applies. A time after the last sample
  // gives the newest one, and a time before the first gives none.
  EXPECT_EQ(series.sampleAtOrBefore(kSeriesT0 + 2 * kTicksPerSecond + 5)->value, 2.0);
  EXPECT_EQ(series.sampleAtOrBefore(kSeriesT0 + 60 * kTicksPerSecond)->value, 4.0);
  EXPECT_FALSE(series.sampleAtOrBefore(kSeriesT0 - 1));
}

TEST(MetricSeriesTest, BucketsLeaveOutSamplesAtTheEndAndMarkBreaks) {
  MetricSeries series = seriesOfSeconds(4, 10);  // values 0..3 at seconds 0..3
  // If this sample were included, the second bucket would count three samples and no longer report
  // Valid.
  series.append(readingOf(MetricQuality::AccessDenied), kSeriesT0 + 4 * kTicksPerSecond, kSecondMs, {}, 1);
  // Two buckets of two seconds over [0 s, 4 s]: the sample at 4 s falls past the last bucket.
  const auto buckets = series.buckets(kSeriesT0, kSeriesT0 + 4 * kTicksPerSecond, 2);
  ASSERT_EQ(buckets.size(), 2u);
  EXPECT_EQ(buckets[0], (MetricBucket{0, 1, 1, 2, true, false, false, MetricQuality::Valid}));
  EXPECT_EQ(buckets[1], (MetricBucket{2, 3, 3, 2, true, false, false, MetricQuality::Valid}));

  // A sample without value after one with a value breaks after it; a gap breaks before the next value.
  MetricSeries broken{MetricDefinition{}};
  broken.append(validReading(5), kSeriesT0, kSecondMs, {}, 1);
  broken.append(readingOf(MetricQuality::NotRunning), kSeriesT0 + kTicksPerSecond, kSecondMs, {}, 1);
  broken.append(validReading(6), kSeriesT0 + 10 * kTicksPerSecond, kSecondMs, {}, 1);
  // Buckets of ten seconds. The first counts two samples, but its values come from the 5 alone and
  // its quality from the later, NotRunning one. The 6 at second 10 lies on the boundary and
  // belongs to the second bucket; nine seconds without a sample set its break before.
  const auto spread = broken.buckets(kSeriesT0, kSeriesT0 + 20 * kTicksPerSecond, 2);
  EXPECT_EQ(spread[0], (MetricBucket{5, 5, 5, 2, true, false, true, MetricQuality::NotRunning}));
  EXPECT_EQ(spread[1], (MetricBucket{6, 6, 6, 1, true, true, false, MetricQuality::Valid}));
  // A window of no width gives no buckets at all.
  EXPECT_TRUE(broken.buckets(kSeriesT0, kSeriesT0, 2).empty());
}

// A sample `offset` ticks into a window `width` ticks wide falls in bucket floor(offset * count / width),
// exactly, also where a double's quotient rounds below a boundary or the product passes 64 bits.
TEST(MetricSeriesTest, BucketOfASampleIsTheExactFloorOfItsShare) {
  struct Case {
    std::uint64_t width;
    std::uint32_t count;
    std::uint64_t offset;
    std::optional<std::size_t> bucket;  // none past the last
  };
  // In the rows of width 2^62, bucket 1234 begins at 1234 * 2^62 / 4000 = 1422705136684849168.384,
  // so the offset ending in 169 is the first inside it and 168 is still in 1233. Both products
  // with 4000 need more than 64 bits.
  const Case cases[] = {
      {49, 49, 0, 0},
      {49, 49, 1, 1},  // 1 / 49 * 49 is just below 1 as a double
      {49, 49, 48, 48},
      {3, 2, 1, 0},
      {3, 2, 2, 1},
      {4, 2, 4, std::nullopt},  // at `to`
      {std::uint64_t{1} << 62, 4000, 1422705136684849169, 1234},
      {std::uint64_t{1} << 62, 4000, 1422705136684849168, 1233},
      {10'000'000'000'000'000'000u, 4000, 5'000'000'000'000'000'000u, 2000},  // wider than int64
  };
  MetricSeries series{MetricDefinition{}};
  series.append(validReading(7), kSeriesT0, kSecondMs, {}, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " / " << c.count << " at " << c.offset);
    // The sample stays put and the window moves around it, starting `offset` ticks earlier. The
    // sums are done unsigned because the widest window does not fit a signed 64-bit number,
    // although both of its ends do.
    const auto from = static_cast<std::int64_t>(static_cast<std::uint64_t>(kSeriesT0) - c.offset);
    const auto to = static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + c.width);
    // Three filled buckets go in, so the call must both change the size to the count and clear the
    // old contents.
    std::vector<MetricBucket> buckets(3, MetricBucket{1, 1, 1, 1, true});  // replaced, not added to
    series.buckets(from, to, c.count, buckets);
    ASSERT_EQ(buckets.size(), c.count);
    // Stays empty when no bucket has the sample, which is what the case at the window's end
    // expects. A second hit is reported as a failure.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < buckets.size(); ++i)
      if (buckets[i].samples != 0) {
        EXPECT_FALSE(found) << "also in " << i;
        found = i;
      }
    EXPECT_EQ(found, c.bucket);
    if (found) {
      EXPECT_EQ(buckets[*found], (MetricBucket{7, 7, 7, 1, true, false, false, MetricQuality::Valid}));
    }
  }
}

}  // namespace
}  // namespace qv

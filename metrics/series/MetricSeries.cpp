/*
 * Stores the samples of one metric in a ring and answers questions about a span of time. append
 * turns a reading into a sample and push stores it, replacing the oldest once the ring is full.
 * range converts two times into a half-open pair of logical indices, oldest first, and statistics,
 * sampleAtOrBefore and buckets work from that pair. All of this relies on push keeping the stored
 * times from ever decreasing.
 */
#include "metrics/series/MetricSeries.h"

#include <algorithm>

namespace qv {
namespace {

// Two and a half intervals, in ticks per millisecond of the interval.
constexpr std::int64_t kGapTicksPerIntervalMs = 25'000;

}  // namespace

MetricSeries::MetricSeries(MetricDefinition definitionIn)
    : definition(std::move(definitionIn)), ring_(kInitialSlots) {}

void MetricSeries::append(const MetricReading& reading, std::int64_t time, std::uint64_t intervalMsIn,
                          std::u16string text, std::uint32_t processors) {
  MetricSample sample;
  // Counts appends rather than samples held, so numbering goes on when old samples are overwritten
  // or dropped by resize.
  sample.sequence = ++appended;
  sample.quality = reading.quality;
  if (reading.quality == MetricQuality::Valid) {
    sample.value = reading.value * definition.scale;
    // A reading of 400 on 8 processors becomes 50; the lower bound of 1 prevents a division by
    // zero.
    if (definition.normalize == MetricNormalize::Machine)
      sample.value /= std::max<std::uint32_t>(processors, 1);
  }
  // A lastSampleTime of 0 means there is no earlier sample. At an interval of 1000 ms the limit is
  // 25,000,000 ticks, or 2.5 seconds, and only a longer pause sets the flag.
  if (lastSampleTime != 0 &&
      time - lastSampleTime > static_cast<std::int64_t>(intervalMsIn) * kGapTicksPerIntervalMs)
    sample.flags |= kSampleAfterGap;
  // An unknown process leaves lastProcessId alone, so ids 40, 0, 52 still mark the third sample as
  // a restart.
  if (reading.processId != 0) {
    if (lastProcessId != 0 && lastProcessId != reading.processId) sample.flags |= kSampleProcessRestarted;
    lastProcessId = reading.processId;
  }
  // Keeps the time as given, not the one push may clamp, so after the clock goes back gaps are
  // measured on the new clock.
  lastSampleTime = time;
  statusText = std::move(text);
  sample.time = time;
  push(sample);
}

void MetricSeries::push(MetricSample sample) {
  // With the newest sample at 500, one arriving at 480 is stored at 500 and flagged; the binary
  // searches in range need this order.
  if (count_ != 0 && sample.time < at(count_ - 1).time) {
    sample.time = at(count_ - 1).time;
    sample.flags |= kSampleTimeClamped;
  }
  if (count_ < ring_.size()) {
    ring_[(oldest_ + count_) % ring_.size()] = sample;
    ++count_;
  } else {
    // When full, the oldest slot is reused and the start moves on: with 4 slots and oldest_ at 2,
    // slot 2 is overwritten and oldest_ becomes 3.
    ring_[oldest_] = sample;
    oldest_ = (oldest_ + 1) % ring_.size();
  }
}

void MetricSeries::resize(std::size_t slotsWanted) {
  // push takes a remainder by the ring size, so at least one slot must remain.
  const std::size_t n = std::max<std::size_t>(slotsWanted, 1);
  if (n == ring_.size()) return;
  std::vector<MetricSample> next(n);
  const std::size_t kept = std::min(n, count_);
  // Keeps the newest samples: going from 10 held to 4 slots copies logical indices 6 to 9. at()
  // still reads the old ring here, so ring_ and oldest_ may change only afterwards.
  for (std::size_t i = 0; i < kept; ++i) next[i] = at(count_ - kept + i);
  ring_ = std::move(next);
  oldest_ = 0;
  count_ = kept;
}

// Both times are inclusive: for samples at 10, 20, 20, 30, the span 20 to 20 gives {1, 3}.
std::pair<std::size_t, std::size_t> MetricSeries::range(std::int64_t from, std::int64_t to) const {
  if (count_ == 0 || to < from) return {0, 0};
  // Binary searches over the logical order; the ring keeps times non-decreasing.
  auto firstWhere = [this](auto&& pred) {
    // The predicate must be false up to some index and true from there on; count_ comes back when
    // it is true nowhere.
    std::size_t lo = 0;
    std::size_t hi = count_;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (pred(at(mid).time)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  };
  const std::size_t first = firstWhere([from](std::int64_t t) { return t >= from; });
  const std::size_t end = firstWhere([to](std::int64_t t) { return t > to; });
  return {first, std::max(first, end)};
}

MetricStatistics MetricSeries::statistics(std::int64_t from, std::int64_t to) const {
  MetricStatistics stats;
  const auto [first, end] = range(from, to);
  double sum = 0;
  forEach(
      first, end, [&](const MetricSample& sample) __attribute__((always_inline)) {
        if (sample.quality != MetricQuality::Valid) {
          ++stats.withoutValue;
          return;
        }
        // The first valid sample seeds the extremes; starting from the default 0 would give a
        // false minimum for positive values.
        if (stats.withValue == 0) {
          stats.minimum = stats.maximum = stats.first = sample.value;
        } else {
          stats.minimum = std::min(stats.minimum, sample.value);
          stats.maximum = std::max(stats.maximum, sample.value);
        }
        stats.last = sample.value;
        sum += sample.value;
        ++stats.withValue;
      });
  if (stats.withValue != 0) stats.average = sum / static_cast<double>(stats.withValue);
  return stats;
}

std::optional<MetricSample> MetricSeries::sampleAtOrBefore(std::int64_t time) const {
  if (count_ == 0) return std::nullopt;
  // A time before the oldest sample makes an inverted span, which range returns as empty. Among
  // equal times, end - 1 is the latest added.
  const auto [first, end] = range(at(0).time, time);
  if (first == end) return std::nullopt;
  return at(end - 1);
}

std::vector<MetricBucket> MetricSeries::buckets(std::int64_t from, std::int64_t to,
                                                std::uint32_t count) const {
  std::vector<MetricBucket> out;
  buckets(from, to, count, out);
  return out;
}

void MetricSeries::buckets(std::int64_t from, std::int64_t to, std::uint32_t count,
                           std::vector<MetricBucket>& out) const {
  out.clear();
  // A zero count or an empty span leaves out empty, while a span without samples still yields
  // count blank buckets.
  if (count == 0 || from >= to) return;
  out.resize(count);
  const auto [first, end] = range(from, to);
  if (first == end) return;
  // Sample t belongs to bucket floor((t - from) * count / width), exactly: the walk keeps the first
  // offset of the next bucket, ceil((k + 1) * width / count), as a quotient and a remainder that grow
  // by width / count and width % count a bucket, so no sample costs a division and nothing overflows.
  // Offsets are unsigned: to - from may exceed the signed range.
  const std::uint64_t width = static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
  const std::uint64_t step = width / count;
  const std::uint64_t stepRest = width % count;
  std::size_t index = 0;
  std::uint64_t quotient = step;  // floor((index + 1) * width / count)
  std::uint64_t rest = stepRest;  // ((index + 1) * width) % count
  // For width 10 and count 4, the bucket starts after the first are 3, 5 and 8, and the end is 10,
  // so offset 4 falls in bucket 1.
  std::uint64_t nextStart = quotient + (rest != 0 ? 1 : 0);
  MetricBucket* bucket = out.data();
  forEach(
      first, end, [&](const MetricSample& sample) __attribute__((always_inline)) {
        const std::uint64_t offset =
            static_cast<std::uint64_t>(sample.time) - static_cast<std::uint64_t>(from);
        // Times are sorted, so the bucket only moves on; a sample exactly at `to` falls past the last.
        while (offset >= nextStart) {
          // nextStart stays as it is on this return, so further samples at `to` end here as well.
          if (++index >= count) return;
          quotient += step;
          rest += stepRest;
          if (rest >= count) {
            rest -= count;
            ++quotient;
          }
          nextStart = quotient + (rest != 0 ? 1 : 0);
          bucket = &out[index];
        }
        ++bucket->samples;
        bucket->worst = std::max(bucket->worst, sample.quality);
        if (sample.quality != MetricQuality::Valid) {
          // An invalid sample breaks the line after the values seen so far, or before the first
          // one if there is none yet.
          if (bucket->hasValue) {
            bucket->breakAfter = true;
          } else {
            bucket->breakBefore = true;
          }
          return;
        }
        if (!bucket->hasValue) {
          bucket->minimum = bucket->maximum = sample.value;
          bucket->hasValue = true;
          // Gap and restart flags count only on the bucket's first valid sample; on later ones
          // they fall inside the column.
          if ((sample.flags & (kSampleAfterGap | kSampleProcessRestarted)) != 0) bucket->breakBefore = true;
        }
        bucket->minimum = std::min(bucket->minimum, sample.value);
        bucket->maximum = std::max(bucket->maximum, sample.value);
        bucket->last = sample.value;
        // A new value cancels the break, so it stays set only when the bucket ends in invalid
        // samples. Valid, invalid, valid leaves no break, though worst still records the invalid
        // one.
        bucket->breakAfter = false;
      });
}

}  // namespace qv

#pragma once
// The kept history of one metric in the metric service: its definition, a ring of samples covering the
// retention period, and what the panel shows about it. The service owns every series and reads them
// under its mutex only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "metrics/series/MetricSample.h"

namespace qv {

class MetricSeries {
 public:
  static constexpr std::size_t kInitialSlots = 900;

  explicit MetricSeries(MetricDefinition definition);

  MetricDefinition definition;                       // from the first consumer that asked for the metric
  std::map<std::uint64_t, std::uint64_t> consumers;  // consumer id -> its interval in ms
  std::uint64_t intervalMs = 0;                      // 0 while stopped
  std::uint32_t metricId = 0;                        // 0 while stopped
  std::uint32_t lastProcessId = 0;
  std::uint32_t appended = 0;
  std::int64_t lastSampleTime = 0;
  std::u16string statusText;  // empty for valid and warming-up samples
  CounterNames localNames;
  MetricQuality failureQuality = MetricQuality::Unavailable;
  bool failed = false;  // the counter could not be added
  std::int64_t retryTime = 0;
  std::int64_t stoppedTime = 0;  // 0 while a consumer collects the series

  // A reading taken at `time` by a group of `intervalMs`; `processors` divides a value normalised over
  // the machine.
  void append(const MetricReading& reading, std::int64_t time, std::uint64_t intervalMs, std::u16string text,
              std::uint32_t processors);
  // Keeps the newest samples that fit; 0 counts as 1.
  void resize(std::size_t slots);

  std::size_t size() const { return count_; }
  std::size_t slots() const { return ring_.size(); }
  // The i-th sample, oldest first.
  const MetricSample& at(std::size_t i) const { return ring_[(oldest_ + i) % ring_.size()]; }
  const MetricSample* newest() const { return count_ == 0 ? nullptr : &at(count_ - 1); }
  std::size_t ringBytes() const { return ring_.capacity() * sizeof(MetricSample); }

  // The samples with from <= time <= to, as [first, last) of at().
  std::pair<std::size_t, std::size_t> range(std::int64_t from, std::int64_t to) const;
  MetricStatistics statistics(std::int64_t from, std::int64_t to) const;
  std::optional<MetricSample> sampleAtOrBefore(std::int64_t time) const;
  std::vector<MetricBucket> buckets(std::int64_t from, std::int64_t to, std::uint32_t count) const;
  // The same into `out`, whose storage is kept from call to call.
  void buckets(std::int64_t from, std::int64_t to, std::uint32_t count, std::vector<MetricBucket>& out) const;

 private:
  void push(MetricSample sample);
  // Calls `f` on the samples [first, end) of at(), oldest first, as the ring's one or two runs of
  // slots: a modulo per sample costs more than the work done on it.
  template <typename F>
  void forEach(std::size_t first, std::size_t end, F&& f) const {
    if (first >= end) return;
    const std::size_t start = (oldest_ + first) % ring_.size();
    const std::size_t n = end - first;
    const std::size_t head = std::min(n, ring_.size() - start);
    for (const MetricSample *p = ring_.data() + start, *stop = p + head; p != stop; ++p) f(*p);
    for (const MetricSample *p = ring_.data(), *stop = p + (n - head); p != stop; ++p) f(*p);
  }

  std::vector<MetricSample> ring_;
  std::size_t oldest_ = 0;
  std::size_t count_ = 0;
};

}  // namespace qv

// The read operations of the metric service's series: every one copies under the state mutex, so no
// caller ever holds a reference into the service.

#include <mutex>

#include "metrics/service/MetricServiceState.h"

namespace qv {

// An unknown key gives no value, while a known series without samples still gives its info.
std::optional<MetricSeriesInfo> MetricService::series(std::u16string_view key) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->series.find(key);
  if (it == state_->series.end()) return std::nullopt;
  return state_->infoOf(it->second);
}

std::vector<MetricSeriesInfo> MetricService::allSeries() const {
  std::lock_guard lock(state_->mutex);
  std::vector<MetricSeriesInfo> all;
  all.reserve(state_->series.size());
  for (const auto& [key, s] : state_->series) all.push_back(state_->infoOf(s));
  return all;
}

// The times of the oldest and newest samples held, both inclusive; with a single sample they are
// equal. The size is tested first because newest() is null for an empty series and at() needs a
// filled slot.
std::optional<std::pair<std::int64_t, std::int64_t>> MetricService::retainedRange(
    std::u16string_view key) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->series.find(key);
  if (it == state_->series.end() || it->second.size() == 0) return std::nullopt;
  return std::make_pair(it->second.at(0).time, it->second.newest()->time);
}

// The newest sample not later than `time`, so a time between two samples gives the earlier one.
std::optional<MetricSample> MetricService::sampleAt(std::u16string_view key, std::int64_t time) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->series.find(key);
  if (it == state_->series.end()) return std::nullopt;
  return it->second.sampleAtOrBefore(time);
}

std::vector<MetricSample> MetricService::samplesBetween(std::u16string_view key, std::int64_t from,
                                                        std::int64_t to) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->series.find(key);
  if (it == state_->series.end()) return {};
  // The range is half-open, so end - first is the exact number to reserve and an empty range
  // copies nothing.
  const auto [first, end] = it->second.range(from, to);
  std::vector<MetricSample> samples;
  samples.reserve(end - first);
  for (std::size_t i = first; i < end; ++i) samples.push_back(it->second.at(i));
  return samples;
}

// An unknown series gives default statistics instead of an error.
MetricStatistics MetricService::seriesRange(std::u16string_view key, std::int64_t from,
                                            std::int64_t to) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->series.find(key);
  if (it == state_->series.end()) return {};
  return it->second.statistics(from, to);
}

// Takes no lock itself, because the overload it calls does.
std::vector<MetricBucket> MetricService::buckets(std::u16string_view key, std::int64_t from, std::int64_t to,
                                                 std::uint32_t count) const {
  std::vector<MetricBucket> out;
  buckets(key, from, to, count, out);
  return out;
}

void MetricService::buckets(std::u16string_view key, std::int64_t from, std::int64_t to, std::uint32_t count,
                            std::vector<MetricBucket>& out) const {
  // Clearing keeps the capacity, so repeated calls with the same count can reuse the storage. A
  // count of 0 or an empty or reversed time span leaves `out` empty.
  out.clear();
  if (count == 0 || from >= to) return;
  std::lock_guard lock(state_->mutex);
  const auto it = state_->series.find(key);
  if (it == state_->series.end()) {
    // An unknown series still yields `count` default buckets, so a caller that asked for 200 gets
    // 200 entries to walk through.
    out.resize(count);
    return;
  }
  it->second.buckets(from, to, count, out);
}

}  // namespace qv

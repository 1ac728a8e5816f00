#pragma once
// Collects performance counters for everything that shows or watches metrics. Each of them is a
// consumer that registers a list of metric definitions with a sampling interval; the service keeps one
// series per distinct metric, whoever asks for it, and samples the metrics of one interval together as
// a group, in one query per group, on the task executor. After every pass it calls its change callback
// on the worker thread.
//
// Every operation takes the one state mutex and may be called from any thread; a sampling pass holds
// it only to take its work and to store its results, never while the provider reads.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/Result.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/provider/IMetricProvider.h"
#include "metrics/series/MetricSample.h"

namespace qv {

class TaskExecutor;

struct MetricServiceSummary {
  std::uint64_t series = 0;
  std::uint64_t activeSeries = 0;  // with an interval
  std::uint64_t groups = 0;
  std::uint64_t consumers = 0;
  std::uint64_t memoryBytes = 0;  // an estimate
  std::uint64_t passes = 0;
  std::uint64_t lastCollectUs = 0;
  std::uint64_t longestCollectUs = 0;
};

class MetricService {
 public:
  // The current time in 100-ns ticks since 1601 UTC.
  using Clock = std::function<std::int64_t()>;

  static constexpr std::size_t kMaxSeries = 256;
  static constexpr std::size_t kMaxStoppedSeries = 64;
  static constexpr std::uint32_t kDefaultRetentionMinutes = 15;
  static constexpr std::uint32_t kMinRetentionMinutes = 5;
  static constexpr std::uint32_t kMaxRetentionMinutes = 60;

  // `executor` may be null: then nothing is ever sampled. Without a clock the system's precise time.
  MetricService(std::shared_ptr<IMetricProvider> provider, TaskExecutor* executor,
                std::function<void()> changed, Clock clock = {});
  // Stops: a pass still queued then does nothing and no callback follows.
  ~MetricService();
  MetricService(const MetricService&) = delete;
  MetricService& operator=(const MetricService&) = delete;

  // The interval must be one of kMetricIntervalsMs ("metric interval"), the list at most 64 long
  // ("metrics per consumer"); while stopping the kind is cancelled ("metrics stopping"); more than 256
  // series with none stopped to evict fail with "metric streams".
  Result<std::uint64_t> addConsumer(std::u16string name, const std::vector<MetricDefinition>& definitions,
                                    std::uint64_t intervalMs);
  // Replaces an existing consumer's list and interval; an unknown id is not found ("metric consumer").
  Status registerConsumer(std::uint64_t consumerId, const std::vector<MetricDefinition>& definitions,
                          std::uint64_t intervalMs);
  void unregisterConsumer(std::uint64_t consumerId);
  void renameConsumer(std::uint64_t consumerId, std::u16string name);
  // Erases the named series that no consumer collects, with their history; how many went.
  std::size_t discardSeries(const std::vector<std::u16string>& keys);

  // The present by the service's clock, 100-ns ticks since 1601 UTC.
  std::int64_t now() const;
  // Clamped to 5..60; every active series then holds retention x 60000 / interval + 1 samples.
  void setRetentionMinutes(std::uint32_t minutes);
  std::uint32_t retentionMinutes() const;
  MetricServiceSummary statusSummary() const;
  // The interval a series is collected at, in whole seconds; 0 when it is stopped or unknown.
  std::uint64_t intervalSeconds(std::u16string_view key) const;
  // Raised after every pass and whenever stopped series are removed.
  std::uint64_t changeCount() const;

  // The series' read operations; each works on a copy under the mutex.
  std::optional<MetricSeriesInfo> series(std::u16string_view key) const;
  std::vector<MetricSeriesInfo> allSeries() const;
  std::optional<std::pair<std::int64_t, std::int64_t>> retainedRange(std::u16string_view key) const;
  std::optional<MetricSample> sampleAt(std::u16string_view key, std::int64_t time) const;
  // The samples with from <= time <= to, oldest first; none for an unknown series.
  std::vector<MetricSample> samplesBetween(std::u16string_view key, std::int64_t from, std::int64_t to) const;
  MetricStatistics seriesRange(std::u16string_view key, std::int64_t from, std::int64_t to) const;
  std::vector<MetricBucket> buckets(std::u16string_view key, std::int64_t from, std::int64_t to,
                                    std::uint32_t count) const;
  // The same into `out`, whose storage is kept from call to call (a chart's paint).
  void buckets(std::u16string_view key, std::int64_t from, std::int64_t to, std::uint32_t count,
               std::vector<MetricBucket>& out) const;

  // Stores a reading as taken at `time` in a series a consumer collects, as a pass would store it: for
  // benchmarks and tests that want a long history without waiting for it. False for a series that is
  // unknown or stopped.
  bool appendReadingAt(std::u16string_view key, const MetricReading& reading, std::int64_t time);

  // Sets the stopping flag: no further pass is scheduled, no consumer is accepted.
  void stop();
  // stop, then every group is taken out and cancelled; queries of groups not sampling now are
  // destroyed outside the lock (a running pass destroys its own when it ends).
  void stopAll();

  struct Group;
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qv

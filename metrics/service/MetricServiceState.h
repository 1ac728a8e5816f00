#pragma once
// The state the metric service shares with its queued sampling passes, so that it outlives the service
// object while a pass still runs. Every member and operation here is used under `mutex`, except a
// group's query and names list, which only the group's one running pass touches.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "metrics/series/MetricSeries.h"
#include "metrics/service/MetricService.h"

namespace qv {

struct MetricService::Group {
  explicit Group(std::uint64_t interval) : intervalMs(interval) {}

  std::uint64_t intervalMs = 0;
  std::unique_ptr<IMetricQuery> query;              // made by the first pass that needs it
  std::map<std::uint32_t, std::u16string> metrics;  // metric id -> series key
  std::vector<std::pair<std::uint32_t, MetricDefinition>> pendingAdds;
  std::vector<std::uint32_t> pendingRemovals;
  std::vector<std::uint32_t> namesPending;  // ids whose local names were not read yet
  bool scheduled = false;
  bool running = false;
  bool retired = false;
  std::int64_t dueNs = 0;  // steady clock; 0 before the first pass
};

struct MetricService::State {
  struct Consumer {
    std::u16string name;
    std::vector<std::u16string> keys;  // without repeats, in the order first given
    std::uint64_t intervalMs = 0;
  };

  std::weak_ptr<State> self;
  mutable std::mutex mutex;
  std::shared_ptr<IMetricProvider> provider;
  TaskExecutor* executor = nullptr;
  std::function<void()> changed;
  Clock clock;
  std::uint32_t processors = 1;
  bool stopping = false;
  std::uint32_t retentionMinutes = kDefaultRetentionMinutes;
  std::map<std::u16string, MetricSeries, std::less<>> series;
  std::map<std::uint64_t, Consumer> consumers;
  std::map<std::uint64_t, std::shared_ptr<Group>> groups;
  std::uint64_t nextMetricId = 1;
  std::uint64_t nextConsumerId = 1;
  std::uint64_t changeCounter = 0;
  std::uint64_t passes = 0;
  std::uint64_t lastCollectUs = 0;
  std::uint64_t longestCollectUs = 0;

  std::size_t slotsFor(std::uint64_t intervalMs) const;
  Status checkConsumer(const std::vector<MetricDefinition>& definitions, std::uint64_t intervalMs) const;
  Status checkCapacity(const std::vector<std::u16string>& keys);
  // Finds or makes the series of each definition and lets it collect for the consumer.
  void takeUp(std::uint64_t consumerId, const std::vector<MetricDefinition>& definitions,
              std::uint64_t intervalMs);
  void retune(const std::u16string& key, MetricSeries& series);
  void attach(const std::u16string& key, MetricSeries& series, std::uint64_t intervalMs);
  void schedule(const std::shared_ptr<Group>& group, std::int64_t delayMs);
  // Takes the group out of the map; its query is handed back to be destroyed outside the lock.
  std::unique_ptr<IMetricQuery> retire(const std::shared_ptr<Group>& group);
  void prune(std::int64_t now);
  bool evictOldestStopped(const std::vector<std::u16string>& keep);
  // The series a group's metric id feeds, or null when it was detached meanwhile.
  MetricSeries* seriesOf(const Group& group, std::uint32_t metricId);
  MetricSeriesInfo infoOf(const MetricSeries& series) const;

  static void sampleGroup(const std::shared_ptr<State>& state, const std::shared_ptr<Group>& group);
};

// The identity text a definition's series is keyed by: its key, made from it when the caller left it
// empty.
std::u16string metricSeriesKey(const MetricDefinition& definition);
// Without repeats, in the order first given.
std::vector<std::u16string> distinctSeriesKeys(const std::vector<MetricDefinition>& definitions);

}  // namespace qv

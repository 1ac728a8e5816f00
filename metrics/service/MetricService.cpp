/*
 * Registers, changes and removes consumers, and answers questions about the service as a whole. A
 * change of consumers first checks the arguments and the room for new series, then edits the
 * consumer sets of the series concerned and lets retune move each series to the group of its
 * shortest interval, and last prunes what is no longer kept. All of it happens in one hold of the
 * state mutex, so a sampling pass sees either the old or the new arrangement. The state is shared
 * with queued passes and can outlive the service object.
 */
#include "metrics/service/MetricService.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "core/time/TimeValue.h"
#include "metrics/service/MetricServiceState.h"

namespace qv {
namespace {

// Bytes the memory estimate counts per series besides its key and ring, and per consumer of a series.
constexpr std::uint64_t kSeriesOverheadBytes = 496;
constexpr std::uint64_t kSeriesConsumerBytes = 48;

}  // namespace

// `provider` must not be null: its processor count is read here, before the pointer is moved away,
// and raised to at least 1 because it serves as a divisor. `self` gives queued passes shared
// ownership of the state and can be set only once the shared pointer exists.
MetricService::MetricService(std::shared_ptr<IMetricProvider> provider, TaskExecutor* executor,
                             std::function<void()> changed, Clock clock)
    : state_(std::make_shared<State>()) {
  state_->self = state_;
  state_->processors = std::max<std::uint32_t>(provider->processorCount(), 1);
  state_->provider = std::move(provider);
  state_->executor = executor;
  state_->changed = std::move(changed);
  state_->clock = clock ? std::move(clock) : Clock(preciseNow);
}

// Uses the series' current interval and no status text. The change counter goes up, but the change
// callback is not called and nothing is pruned.
bool MetricService::appendReadingAt(std::u16string_view key, const MetricReading& reading,
                                    std::int64_t time) {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->series.find(key);
  if (it == state_->series.end() || it->second.intervalMs == 0) return false;
  it->second.append(reading, time, it->second.intervalMs, {}, state_->processors);
  ++state_->changeCounter;
  return true;
}

std::int64_t MetricService::now() const {
  return state_->clock();
}

// Does not wait for a pass that is reading: that pass holds the state itself and finds the
// stopping flag when it comes to store its results.
MetricService::~MetricService() {
  stop();
}

Result<std::uint64_t> MetricService::addConsumer(std::u16string name,
                                                 const std::vector<MetricDefinition>& definitions,
                                                 std::uint64_t intervalMs) {
  State& s = *state_;
  if (auto checked = s.checkConsumer(definitions, intervalMs); !checked) return checked.error();
  std::lock_guard lock(s.mutex);
  if (s.stopping) return makeError(ErrorKind::Cancelled, "metrics stopping");
  // The id is used up even when the capacity check below fails, so ids can have gaps.
  const std::uint64_t id = s.nextConsumerId++;
  std::vector<std::u16string> keys = distinctSeriesKeys(definitions);
  if (auto capacity = s.checkCapacity(keys); !capacity) return capacity.error();
  s.consumers[id] = State::Consumer{std::move(name), {}, intervalMs};
  s.takeUp(id, definitions, intervalMs);
  s.consumers[id].keys = std::move(keys);
  // Pruning comes after takeUp, so a stopped series that has grown stale but is asked for again
  // goes on with its history instead of being erased first.
  s.prune(s.clock());
  return id;
}

Status MetricService::registerConsumer(std::uint64_t consumerId,
                                       const std::vector<MetricDefinition>& definitions,
                                       std::uint64_t intervalMs) {
  State& s = *state_;
  if (auto checked = s.checkConsumer(definitions, intervalMs); !checked) return checked;
  std::lock_guard lock(s.mutex);
  if (s.stopping) return makeError(ErrorKind::Cancelled, "metrics stopping");
  const auto consumer = s.consumers.find(consumerId);
  if (consumer == s.consumers.end()) return makeError(ErrorKind::NotFound, "metric consumer");
  std::vector<std::u16string> keys = distinctSeriesKeys(definitions);
  // Checked before the consumer is touched: on failure it keeps its old list and interval.
  if (auto capacity = s.checkCapacity(keys); !capacity) return capacity;
  // Only keys missing from the new list are let go here. Those in both lists stay attached until
  // takeUp gives them the new interval, so a series kept at the same interval is sampled on
  // without a break.
  for (const std::u16string& old : consumer->second.keys) {
    if (std::find(keys.begin(), keys.end(), old) != keys.end()) continue;
    if (const auto it = s.series.find(old); it != s.series.end()) {
      it->second.consumers.erase(consumerId);
      s.retune(it->first, it->second);
    }
  }
  s.takeUp(consumerId, definitions, intervalMs);
  consumer->second.keys = std::move(keys);
  consumer->second.intervalMs = intervalMs;
  s.prune(s.clock());
  return ok();
}

// An unknown id is ignored. The consumer is erased after the loop, which still reads its keys;
// series left without consumers stop, and prune decides whether their history stays.
void MetricService::unregisterConsumer(std::uint64_t consumerId) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  const auto consumer = s.consumers.find(consumerId);
  if (consumer == s.consumers.end()) return;
  for (const std::u16string& key : consumer->second.keys) {
    if (const auto it = s.series.find(key); it != s.series.end()) {
      it->second.consumers.erase(consumerId);
      s.retune(it->first, it->second);
    }
  }
  s.consumers.erase(consumer);
  s.prune(s.clock());
}

void MetricService::renameConsumer(std::uint64_t consumerId, std::u16string name) {
  std::lock_guard lock(state_->mutex);
  if (const auto consumer = state_->consumers.find(consumerId); consumer != state_->consumers.end())
    consumer->second.name = std::move(name);
}

// A series without consumers has already left its group in retune, so erasing the entry is enough.
// A key given twice counts once, as the second lookup finds nothing.
std::size_t MetricService::discardSeries(const std::vector<std::u16string>& keys) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  std::size_t removed = 0;
  for (const std::u16string& key : keys) {
    const auto it = s.series.find(key);
    if (it == s.series.end() || !it->second.consumers.empty()) continue;
    s.series.erase(it);
    ++removed;
  }
  if (removed != 0) ++s.changeCounter;
  return removed;
}

void MetricService::setRetentionMinutes(std::uint32_t minutes) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  s.retentionMinutes = std::clamp(minutes, kMinRetentionMinutes, kMaxRetentionMinutes);
  // Active rings are set to the exact new size, which drops the oldest samples when it shrinks: at
  // 1000 ms, going from 15 to 5 minutes takes a ring from 901 slots to 301. Stopped series keep
  // their ring until they are taken up again.
  for (auto& [key, series] : s.series)
    if (series.intervalMs != 0) series.resize(s.slotsFor(series.intervalMs));
  s.prune(s.clock());
}

std::uint32_t MetricService::retentionMinutes() const {
  std::lock_guard lock(state_->mutex);
  return state_->retentionMinutes;
}

MetricServiceSummary MetricService::statusSummary() const {
  const State& s = *state_;
  std::lock_guard lock(s.mutex);
  MetricServiceSummary summary;
  summary.series = s.series.size();
  for (const auto& [key, series] : s.series) {
    if (series.intervalMs != 0) ++summary.activeSeries;
    // Two bytes per UTF-16 unit of the key. A key with capacity 40 and two consumers gives 80 + 96
    // + 496 = 672 bytes, plus the ring.
    summary.memoryBytes += 2 * key.capacity() + kSeriesConsumerBytes * series.consumers.size() +
                           series.ringBytes() + kSeriesOverheadBytes;
  }
  summary.groups = s.groups.size();
  summary.consumers = s.consumers.size();
  summary.passes = s.passes;
  summary.lastCollectUs = s.lastCollectUs;
  summary.longestCollectUs = s.longestCollectUs;
  return summary;
}

// The division cuts off fractions: 2500 ms would read as 2.
std::uint64_t MetricService::intervalSeconds(std::u16string_view key) const {
  std::lock_guard lock(state_->mutex);
  const auto it = state_->series.find(key);
  return it == state_->series.end() ? 0 : it->second.intervalMs / 1000;
}

std::uint64_t MetricService::changeCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->changeCounter;
}

void MetricService::stop() {
  std::lock_guard lock(state_->mutex);
  state_->stopping = true;
}

void MetricService::stopAll() {
  stop();
  // The groups move into a local map, so retire no longer finds them in the state; the `retired`
  // mark makes passes still queued return at once.
  std::map<std::uint64_t, std::shared_ptr<Group>> taken;
  std::vector<std::unique_ptr<IMetricQuery>> queries;
  {
    std::lock_guard lock(state_->mutex);
    taken.swap(state_->groups);
    for (auto& [interval, group] : taken) {
      group->retired = true;
      // A running pass still uses its query; it destroys it itself when it sees the group retired.
      if (!group->running) queries.push_back(std::move(group->query));
    }
  }
  // Runs after the lock is released. Entries can be null for groups that had no pass yet, which
  // destroys nothing.
  queries.clear();
}

}  // namespace qv

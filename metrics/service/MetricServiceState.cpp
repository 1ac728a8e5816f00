/*
 * Keeps the series, the interval groups and their queued counter changes in step. A consumer's
 * definitions enter through takeUp, which finds or creates each series; retune picks the interval,
 * attach puts the series into that interval's group and schedule posts the pass that will add its
 * counter. When consumers leave, retune undoes this, and prune and evictOldestStopped limit the
 * history that stays. The state functions expect the caller to hold the mutex, except
 * checkConsumer, which reads constants and its arguments only.
 */
#include "metrics/service/MetricServiceState.h"

#include <algorithm>

#include "core/tasks/TaskExecutor.h"
#include "core/time/TimeValue.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/document/MetricsDocument.h"

namespace qv {

// Definitions that give the same key share one series, whatever else differs in them; without a
// key of its own a definition goes by its identity.
std::u16string metricSeriesKey(const MetricDefinition& definition) {
  return definition.key.empty() ? instanceIdentity(definition) : definition.key;
}

std::vector<std::u16string> distinctSeriesKeys(const std::vector<MetricDefinition>& definitions) {
  std::vector<std::u16string> keys;
  for (const MetricDefinition& definition : definitions) {
    std::u16string key = metricSeriesKey(definition);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  }
  return keys;
}

// One slot more than the intervals in the retention time, so both ends fit: 15 minutes at 1000 ms
// give 900 + 1 = 901, at 5000 ms 181. An interval of 0 is taken as 1 to avoid dividing by zero.
std::size_t MetricService::State::slotsFor(std::uint64_t intervalMs) const {
  return static_cast<std::size_t>(
      std::uint64_t{retentionMinutes} * 60'000 / std::max<std::uint64_t>(intervalMs, 1) + 1);
}

Status MetricService::State::checkConsumer(const std::vector<MetricDefinition>& definitions,
                                           std::uint64_t intervalMs) const {
  if (std::find(kMetricIntervalsMs.begin(), kMetricIntervalsMs.end(), intervalMs) == kMetricIntervalsMs.end())
    return makeError(ErrorKind::InvalidArgument, "metric interval");
  if (definitions.size() > kMaxMetricsPerList)
    return makeError(ErrorKind::LimitExceeded, "metrics per consumer");
  return ok();
}

// Expects distinct keys, as a repeated new one would count twice. With 250 series and 10 new keys,
// 260 exceeds 256 and four stopped series are evicted. Passing `keys` on protects stopped series
// about to be resumed and keeps `fresh` correct during the loop.
Status MetricService::State::checkCapacity(const std::vector<std::u16string>& keys) {
  std::size_t fresh = 0;
  for (const std::u16string& key : keys) fresh += series.count(key) == 0 ? 1 : 0;
  while (fresh + series.size() > kMaxSeries) {
    if (!evictOldestStopped(keys)) return makeError(ErrorKind::LimitExceeded, "metric streams");
  }
  return ok();
}

bool MetricService::State::evictOldestStopped(const std::vector<std::u16string>& keep) {
  auto oldest = series.end();
  for (auto it = series.begin(); it != series.end(); ++it) {
    if (!it->second.consumers.empty()) continue;
    if (std::find(keep.begin(), keep.end(), it->first) != keep.end()) continue;
    // The strict comparison leaves the first one found in place when stop times are equal.
    if (oldest == series.end() || it->second.stoppedTime < oldest->second.stoppedTime) oldest = it;
  }
  if (oldest == series.end()) return false;
  series.erase(oldest);
  return true;
}

void MetricService::State::takeUp(std::uint64_t consumerId, const std::vector<MetricDefinition>& definitions,
                                  std::uint64_t intervalMs) {
  for (const MetricDefinition& definition : definitions) {
    std::u16string key = metricSeriesKey(definition);
    auto it = series.find(key);
    // The first definition seen for a key stays with the series. A repeated key in the same list
    // finds the entry just made, and retune then changes nothing.
    if (it == series.end()) {
      MetricDefinition copy = definition;
      copy.key = key;
      it = series.emplace(key, MetricSeries(std::move(copy))).first;
      it->second.resize(slotsFor(intervalMs));
    }
    it->second.consumers[consumerId] = intervalMs;
    retune(it->first, it->second);
  }
}

// Moves a series to the shortest interval among its consumers: with 5000 and 1000 it runs at 1000,
// and when the faster one leaves it goes to 5000. Call it after every change of `consumers`.
void MetricService::State::retune(const std::u16string& key, MetricSeries& s) {
  std::uint64_t wanted = 0;
  for (const auto& [id, interval] : s.consumers) wanted = wanted == 0 ? interval : std::min(wanted, interval);
  // A consumer that joins at the same or a slower interval leaves the running counter alone.
  if (wanted == s.intervalMs) return;
  if (s.intervalMs != 0) {
    // After stopAll the map no longer holds the old group, so there may be none to leave.
    if (const auto found = groups.find(s.intervalMs); found != groups.end()) {
      Group& group = *found->second;
      group.metrics.erase(s.metricId);
      const auto pending = std::find_if(group.pendingAdds.begin(), group.pendingAdds.end(),
                                        [&s](const auto& add) { return add.first == s.metricId; });
      // An add still waiting has not reached the query and is just withdrawn. One already taken by
      // a pass needs a removal at the next pass. Both need the old metricId, which is cleared only
      // afterwards.
      if (pending != group.pendingAdds.end()) {
        group.pendingAdds.erase(pending);
      } else {
        group.pendingRemovals.push_back(s.metricId);
      }
    }
    s.intervalMs = 0;
    s.metricId = 0;
  }
  if (wanted == 0) {
    s.stoppedTime = clock();  // a stopped series keeps its history until pruned
    return;
  }
  // Grows only: a change to a slower interval keeps the larger ring and so the samples in it.
  if (slotsFor(wanted) > s.slots()) s.resize(slotsFor(wanted));
  s.stoppedTime = 0;
  attach(key, s, wanted);
}

void MetricService::State::attach(const std::u16string& key, MetricSeries& s, std::uint64_t intervalMs) {
  std::shared_ptr<Group>& group = groups[intervalMs];
  if (!group) group = std::make_shared<Group>(intervalMs);
  s.intervalMs = intervalMs;
  // Ids are never reused, so a reading of a detached series can never land in its successor.
  s.metricId = static_cast<std::uint32_t>(nextMetricId++);
  // A new id starts without the old failure, so its counter is tried at the next pass without
  // waiting for the retry time. The history in the ring stays.
  s.failed = false;
  s.statusText.clear();
  group->metrics[s.metricId] = key;
  group->pendingAdds.emplace_back(s.metricId, s.definition);
  schedule(group, 0);
}

void MetricService::State::schedule(const std::shared_ptr<Group>& group, std::int64_t delayMs) {
  // A group already queued or running needs no second task: the queued pass takes what is pending,
  // and a running one schedules the next when it ends. The callers hold the mutex that sampleGroup
  // locks, so the task must not run inside postAfter.
  if (stopping || executor == nullptr || group->scheduled || group->running || group->retired) return;
  group->scheduled = true;
  executor->postAfter(
      [state = self.lock(), group] {
        sampleGroup(state, group);
        return false;
      },
      delayMs, "metrics");
}

std::unique_ptr<IMetricQuery> MetricService::State::retire(const std::shared_ptr<Group>& group) {
  const auto found = groups.find(group->intervalMs);
  // Another group may have taken this interval since stopAll emptied the map, so the entry is
  // erased only if it is this very group.
  if (found != groups.end() && found->second == group) groups.erase(found);
  group->retired = true;
  return std::move(group->query);
}

void MetricService::State::prune(std::int64_t now) {
  const std::int64_t kept = std::int64_t{retentionMinutes} * kTicksPerMinute;
  for (auto it = series.begin(); it != series.end();) {
    const MetricSeries& s = it->second;
    // The newest sample decides for the whole series: with 15 minutes kept, a stopped series goes
    // once its last sample is older than that, or at once if it has none.
    const bool stale = s.consumers.empty() && (s.size() == 0 || s.newest()->time < now - kept);
    it = stale ? series.erase(it) : std::next(it);
  }
  std::size_t stopped = 0;
  for (const auto& [key, s] : series) stopped += s.consumers.empty() ? 1 : 0;
  for (; stopped > kMaxStoppedSeries; --stopped) evictOldestStopped({});
}

// The id is compared again because the key may by now belong to a series that was attached anew
// under another id.
MetricSeries* MetricService::State::seriesOf(const Group& group, std::uint32_t metricId) {
  const auto key = group.metrics.find(metricId);
  if (key == group.metrics.end()) return nullptr;
  const auto it = series.find(key->second);
  return it != series.end() && it->second.metricId == metricId ? &it->second : nullptr;
}

// Consumer names come in the order of their ids. With no samples, `newest` keeps its default.
MetricSeriesInfo MetricService::State::infoOf(const MetricSeries& s) const {
  MetricSeriesInfo info;
  info.definition = s.definition;
  info.intervalMs = s.intervalMs;
  for (const auto& [id, interval] : s.consumers)
    if (const auto consumer = consumers.find(id); consumer != consumers.end())
      info.consumers.push_back(consumer->second.name);
  if (const MetricSample* newest = s.newest()) info.newest = *newest;
  info.statusText = s.statusText;
  info.lastProcessId = s.lastProcessId;
  info.localNames = s.localNames;
  info.sampleCount = s.size();
  info.slotCount = s.slots();
  return info;
}

}  // namespace qv

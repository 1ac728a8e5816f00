// One sampling pass of an interval group: take the work under the lock, read the counters without it,
// store the results under it again.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/time/SteadyClock.h"
#include "core/time/TimeValue.h"
#include "metrics/service/MetricServiceState.h"

namespace qv {
namespace {

// The least wait between two tries to add a failed counter: 60 seconds in clock ticks. It is
// tested only when a pass starts, so the next try comes with the first pass after it has run out.
constexpr std::int64_t kMetricRetryTicks = 60 * kTicksPerSecond;
constexpr std::int64_t kNanosecondsPerMs = 1'000'000;

struct FailedMetricAdd {
  std::uint32_t id = 0;
  MetricQuality quality = MetricQuality::Unavailable;
  std::u16string text;
};

// What a pass took out of its group and what it brings back.
struct SamplingWork {
  std::unique_ptr<IMetricQuery> query;
  std::vector<std::pair<std::uint32_t, MetricDefinition>> adds;
  std::vector<std::uint32_t> removals;
  std::vector<std::uint32_t> added;
  std::vector<FailedMetricAdd> failures;
  std::vector<std::pair<std::uint32_t, CounterNames>> names;
  std::vector<MetricReading> readings;
  std::vector<std::u16string> texts;  // one per reading
  std::uint64_t collectUs = 0;
};

// Maps a failed add to the quality its series shows: a counter that is not found counts as not
// running, and kinds without a case of their own fall back to unavailable.
MetricQuality qualityOfAddFailure(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NotFound:
      return MetricQuality::NotRunning;
    case ErrorKind::AccessDenied:
      return MetricQuality::AccessDenied;
    default:
      return MetricQuality::Unavailable;
  }
}

// The provider's work, without the service's lock: a slow collection never blocks the window thread.
void readCounters(IMetricProvider& provider, MetricService::Group& group, SamplingWork& work) {
  // The group's first pass creates the query; later passes get the same one back through `work`.
  if (!work.query) work.query = provider.createQuery();
  std::vector<std::uint32_t>& namesPending = group.namesPending;
  // An id whose add failed can be among these, because retune queues a removal for any id no
  // longer in pendingAdds. Its pending name goes too, or counterInfo would be asked about a
  // removed counter.
  for (const std::uint32_t id : work.removals) {
    work.query->removeCounter(id);
    namesPending.erase(std::remove(namesPending.begin(), namesPending.end(), id), namesPending.end());
  }
  for (const auto& [id, definition] : work.adds) {
    const Status added = work.query->addCounter(id, definition);
    if (added) {
      work.added.push_back(id);
      if (std::find(namesPending.begin(), namesPending.end(), id) == namesPending.end())
        namesPending.push_back(id);
    } else {
      work.failures.push_back(
          {id, qualityOfAddFailure(added.error().kind), provider.errorText(added.error().code)});
    }
  }
  const std::int64_t start = steadyNowNs();
  work.query->collect(work.readings);
  work.collectUs = static_cast<std::uint64_t>(std::max<std::int64_t>(steadyNowNs() - start, 0) / 1000);
  // Names are asked for after the collection. An id for which both object and counter come back
  // empty stays in the list and is asked again at the next pass; once named, it leaves the list
  // for good.
  for (auto it = namesPending.begin(); it != namesPending.end();) {
    CounterNames names = work.query->counterInfo(*it);
    if (names.object.empty() && names.counter.empty()) {
      ++it;
      continue;
    }
    work.names.emplace_back(*it, std::move(names));
    it = namesPending.erase(it);
  }
  // Each branch adds exactly one text, since sampleGroup pairs texts[i] with readings[i]. A bad
  // reading with a status gets the provider's text for it, one without a status gets the name of
  // its quality.
  for (const MetricReading& reading : work.readings) {
    const bool good = reading.quality == MetricQuality::Valid || reading.quality == MetricQuality::WarmingUp;
    if (good) {
      work.texts.emplace_back();
    } else if (reading.status != 0) {
      work.texts.push_back(provider.errorText(reading.status));
    } else {
      work.texts.emplace_back(metricValueStateName(reading.quality));
    }
  }
}

}  // namespace

// Runs as an executor task that holds the state and the group by shared pointer, so both outlive
// the service object if it goes first. `scheduled` and `running` keep a group to one pass at a
// time, which is why readCounters may change namesPending without the lock.
void MetricService::State::sampleGroup(const std::shared_ptr<State>& state,
                                       const std::shared_ptr<Group>& group) {
  State& s = *state;
  SamplingWork work;
  std::unique_ptr<IMetricQuery> retiredQuery;  // destroyed outside the lock
  bool sampling = false;
  {
    std::lock_guard lock(s.mutex);
    group->scheduled = false;
    if (s.stopping || group->retired) return;
    // Nothing is left to sample, so the whole query goes and queued removals need not be carried
    // out one by one.
    if (group->metrics.empty() && group->pendingAdds.empty()) {
      retiredQuery = s.retire(group);
    } else {
      sampling = group->running = true;
      work.adds = std::move(group->pendingAdds);
      work.removals = std::move(group->pendingRemovals);
      group->pendingAdds.clear();
      group->pendingRemovals.clear();
      const std::int64_t now = s.clock();
      // Failed counters whose wait is over join this pass's adds. The next retry time is set here,
      // before the outcome is known, so another failure waits its full time again.
      for (const auto& [id, key] : group->metrics) {
        MetricSeries* series = s.seriesOf(*group, id);
        if (!series || !series->failed || series->retryTime > now) continue;
        // The init-capture is needed because a lambda cannot capture a structured binding by name
        // before C++20.
        const bool queued = std::any_of(work.adds.begin(), work.adds.end(),
                                        [id = id](const auto& add) { return add.first == id; });
        if (!queued) work.adds.emplace_back(id, series->definition);
        series->retryTime = now + kMetricRetryTicks;
      }
      // Only this pass touches the query until it hands it back below; stopAll leaves a running
      // group's query to it.
      work.query = std::move(group->query);
    }
  }
  if (!sampling) return;

  readCounters(*s.provider, *group, work);

  bool notify = false;
  {
    std::lock_guard lock(s.mutex);
    // Must come before the call of schedule below, which ignores a running group. For the same
    // reason, metrics attached during the reading waited in pendingAdds and are taken by the next
    // pass.
    group->running = false;
    ++s.passes;
    s.lastCollectUs = work.collectUs;
    s.longestCollectUs = std::max(s.longestCollectUs, work.collectUs);
    // One time for all samples of the pass, taken after the collection, so the series of a group
    // line up.
    const std::int64_t now = s.clock();
    // Consumers may have changed while the lock was free. seriesOf returns null for an id that was
    // detached meanwhile, and its result is dropped here and in the loops below.
    for (const std::uint32_t id : work.added)
      if (MetricSeries* series = s.seriesOf(*group, id)) series->failed = false;
    for (auto& [id, names] : work.names)
      if (MetricSeries* series = s.seriesOf(*group, id)) series->localNames = std::move(names);
    for (FailedMetricAdd& failure : work.failures) {
      MetricSeries* series = s.seriesOf(*group, failure.id);
      if (!series) continue;
      // Only a first failure starts the wait here; for a repeated one it was already set when the
      // pass took its work.
      if (!series->failed) series->retryTime = now + kMetricRetryTicks;
      series->failureQuality = failure.quality;
      series->statusText = std::move(failure.text);
      series->failed = true;
    }
    for (std::size_t i = 0; i < work.readings.size(); ++i) {
      const MetricReading& reading = work.readings[i];
      if (MetricSeries* series = s.seriesOf(*group, reading.metricId))
        series->append(reading, now, group->intervalMs, std::move(work.texts[i]), s.processors);
    }
    // A counter that could not be added shows its failure at every pass until it can be.
    for (const auto& [id, key] : group->metrics) {
      MetricSeries* series = s.seriesOf(*group, id);
      if (!series || !series->failed) continue;
      MetricReading failure;
      failure.metricId = id;
      failure.quality = series->failureQuality;
      series->append(failure, now, group->intervalMs, series->statusText, s.processors);
    }
    ++s.changeCounter;
    group->query = std::move(work.query);
    if ((!group->metrics.empty() || !group->pendingAdds.empty()) && !s.stopping) {
      // Missed passes are skipped, not caught up: a late pass moves the next one a whole interval on.
      const std::int64_t nowNs = steadyNowNs();
      const std::int64_t step = static_cast<std::int64_t>(group->intervalMs) * kNanosecondsPerMs;
      // Counting from the previous due time keeps delays from adding up. With an interval of 1000
      // ms and a due time of 5.0 s, a pass ending at 5.2 s sets 6.0 s and waits 800 ms; one ending
      // at 6.5 s has missed 6.0 s and sets 7.5 s. A first pass, with dueNs 0, counts from now.
      std::int64_t due = (group->dueNs == 0 ? nowNs : group->dueNs) + step;
      if (due < nowNs) due = nowNs + step;
      group->dueNs = due;
      s.schedule(group, (due - nowNs) / kNanosecondsPerMs);
    } else {
      retiredQuery = s.retire(group);
    }
    s.prune(now);
    notify = !s.stopping;
  }
  // The query is destroyed and the callback made with the mutex free, so neither holds up other
  // callers and the callback may itself read from the service.
  retiredQuery.reset();
  if (notify && s.changed) s.changed();
}

}  // namespace qv

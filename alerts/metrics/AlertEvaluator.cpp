/*
 * Turns alert definitions into running state and decides them against collected samples.
 * setDefinitions builds one state per alert, registers its metrics with the service as one
 * consumer and drops consumers no longer needed. Each evaluate call then fetches samples per
 * condition, decides them one by one, combines the outcomes through the condition tree and updates
 * the armed flag and status. makeHit reads the samples and results that evaluate has just stored,
 * so it has to run within the same pass. Conditions, outcomes and texts are matched by position,
 * in tree order throughout.
 */
#include "alerts/metrics/AlertEvaluator.h"

#include <algorithm>

#include "alerts/definitions/CapturePolicy.h"
#include "alerts/metrics/ConditionTreeText.h"
#include "alerts/metrics/MetricConditionState.h"
#include "metrics/definition/MetricNames.h"
#include "metrics/service/MetricService.h"
#include "search/checks/DefinitionChecks.h"
#include "search/definition/ConditionIds.h"
#include "search/definition/MetricConditionTree.h"
#include "search/describe/DefinitionDescription.h"
#include "search/describe/MetricValueText.h"

namespace qv {
namespace {

constexpr std::int64_t kEvaluatorTicksPerMs = 10'000;
// Four seconds, or 40,000,000 ticks, fetched beyond the window. With a window of zero this is the
// whole span in which the newest sample can be found.
constexpr std::int64_t kEvaluatorSlackTicks = 4 * 1000 * kEvaluatorTicksPerMs;

// Visits a node before its children, left to right. Other code pairs the nodes with conditions by
// index, so this order must not change.
void collectMetricNodes(const PredicateNode& node, std::vector<const PredicateNode*>& out) {
  if (node.kind == PredicateKind::metric) out.push_back(&node);
  for (const PredicateNode& child : node.children) collectMetricNodes(child, out);
}

bool hasMetricNode(const PredicateNode& node) {
  if (node.kind == PredicateKind::metric) return true;
  return std::any_of(node.children.begin(), node.children.end(), hasMetricNode);
}

// The key is filled in before comparing, so a metric that came without one is still recognised by
// its identity. On a duplicate the entry already in the list stays.
void addUnique(std::vector<MetricDefinition>& list, MetricDefinition metric) {
  if (metric.key.empty()) metric.key = instanceIdentity(metric);
  const bool present = std::any_of(list.begin(), list.end(),
                                   [&](const MetricDefinition& other) { return other.key == metric.key; });
  if (!present) list.push_back(std::move(metric));
}

std::u16string nameOf(const MetricDefinition& metric) {
  return metric.name.empty() ? metricDisplayName(metric, metric.counter) : metric.name;
}

// Only valid samples enter the figures, and the first of them seeds minimum and maximum so the
// initial zeros never count. Samples 5, one without a value, and 9 give samples 3, valid 2,
// minimum 5, maximum 9, average 7.
SampleStatistics statisticsOf(const std::vector<MetricSample>& samples) {
  SampleStatistics statistics;
  statistics.samples =
      samples.size() >= 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(samples.size());
  double sum = 0;
  for (const MetricSample& sample : samples) {
    if (sample.quality != MetricQuality::Valid) continue;
    statistics.minimum = statistics.valid == 0 ? sample.value : std::min(statistics.minimum, sample.value);
    statistics.maximum = statistics.valid == 0 ? sample.value : std::max(statistics.maximum, sample.value);
    statistics.last = sample.value;
    sum += sample.value;
    ++statistics.valid;
  }
  if (statistics.valid > 0) statistics.average = sum / statistics.valid;
  return statistics;
}

}  // namespace

AlertEvaluator::AlertEvaluator(MetricService& service, MetricSetLookup lookup)
    : service_(service), lookup_(std::move(lookup)) {}

// The service is held by reference and called here, so it must outlive the evaluator.
AlertEvaluator::~AlertEvaluator() {
  for (const auto& [number, consumer] : consumers_) service_.unregisterConsumer(consumer);
}

CaptureItemMetrics AlertEvaluator::metricsForCaptureItem(const CaptureItem& item) const {
  CaptureItemMetrics kept;
  if (item.kind != CaptureKind::metrics) return kept;
  if (!item.set.empty()) {
    std::optional<std::vector<MetricDefinition>> found;
    // Calling an empty std::function throws, hence the test; without a lookup, found stays empty
    // and the item gets the note.
    if (lookup_) found = lookup_(item.set);
    if (found)
      kept.metrics = std::move(*found);
    else
      kept.note = u"the Metric Set \"" + item.set + u"\" does not exist";
  }
  for (const MetricDefinition& metric : item.metrics) addUnique(kept.metrics, metric);
  for (MetricDefinition& metric : kept.metrics)
    if (metric.key.empty()) metric.key = instanceIdentity(metric);
  return kept;
}

// An alert has at most one consumer: the first call adds it and stores its id, later calls replace
// the metrics and label under that id. A failed add stores nothing, so the next setDefinitions
// tries again.
void AlertEvaluator::collect(std::uint32_t number, const std::u16string& name,
                             const std::vector<MetricDefinition>& metrics) {
  const std::u16string label = u"alert: " + name;
  const auto registered = consumers_.find(number);
  if (registered == consumers_.end()) {
    // A consumer the service refuses leaves the alert without samples: its conditions stay unknown.
    if (Result<std::uint64_t> added = service_.addConsumer(label, metrics, kIntervalMs); added)
      consumers_[number] = *added;
    return;
  }
  (void)service_.registerConsumer(registered->second, metrics, kIntervalMs);
  service_.renameConsumer(registered->second, label);
}

// Builds the new states beside the old ones, because armed flags and statuses are copied across by
// number, and replaces the map only at the end. Disabled alerts and those without metrics get no
// entry, which is also what makes the later loop release their consumers.
void AlertEvaluator::setDefinitions(const std::vector<AlertDefinition>& definitions) {
  std::map<std::uint32_t, MetricAlertState> kept;
  for (const AlertDefinition& definition : definitions) {
    if (!definition.enabled) continue;
    MetricAlertState state;
    state.definition = definition;
    std::uint32_t conditionSeq = definition.conditionSeq;
    std::uint32_t groupSeq = definition.groupSeq;
    // The ids and advanced counters go into this object's copy; the caller's definitions stay
    // untouched.
    assignConditionIds(state.definition.condition.predicate, conditionSeq, groupSeq);
    state.definition.conditionSeq = conditionSeq;
    state.definition.groupSeq = groupSeq;

    std::vector<MetricDefinition> metrics;
    const SearchDefinition& condition = state.definition.condition;
    if (hasMetricNode(condition.predicate) &&
        liveAlertProblems(condition, checkCapturePolicy(definition.capture)).empty()) {
      std::vector<const PredicateNode*> nodes;
      collectMetricNodes(condition.predicate, nodes);
      for (const PredicateNode* node : nodes) {
        // The index is checked before it is used below. Breaking off here drops the conditions
        // only: metrics named as evidence are still collected.
        if (node->source >= condition.sources.size()) {
          // A condition that names no source cannot be decided: the alert keeps no metric condition.
          state.conditions.clear();
          metrics.clear();
          break;
        }
        MetricConditionRuntime runtime;
        runtime.id = node->id;
        runtime.metric = condition.sources[node->source].metric;
        if (runtime.metric.key.empty()) runtime.metric.key = instanceIdentity(runtime.metric);
        runtime.condition = MetricCondition::fromNode(*node);
        // Two conditions on the same metric share one collected metric but keep a runtime entry
        // each, so every node still has its own outcome.
        addUnique(metrics, runtime.metric);
        state.conditions.push_back(std::move(runtime));
      }
      state.hasMetricConditions = !state.conditions.empty();
    }
    // Evidence metrics are appended after those of the conditions, so the cut below takes from
    // them first. With 60 condition metrics and 10 further evidence metrics, the last 6 are
    // dropped.
    for (const CaptureItem& item : definition.capture)
      for (MetricDefinition& metric : metricsForCaptureItem(item).metrics)
        addUnique(metrics, std::move(metric));
    if (metrics.empty()) continue;
    if (metrics.size() > kMaxMetricsPerAlert) metrics.resize(kMaxMetricsPerAlert);
    collect(definition.number, definition.name, metrics);

    // Applying an unchanged version again while its condition is true must not fire a second time,
    // so the armed flag is carried over. A changed version starts armed and can fire at its next
    // decision.
    if (const auto old = states_.find(definition.number);
        old != states_.end() && old->second.definition.version == definition.version) {
      state.armed = old->second.armed;
      state.status = old->second.status;
    }
    state.status.number = definition.number;
    kept[definition.number] = std::move(state);
  }
  // Runs after all the alerts are sorted out, since kept must be complete. erase returns the next
  // iterator, as the erased one is no longer valid.
  for (auto it = consumers_.begin(); it != consumers_.end();) {
    if (kept.count(it->first) != 0) {
      ++it;
      continue;
    }
    service_.unregisterConsumer(it->second);
    it = consumers_.erase(it);
  }
  states_ = std::move(kept);
}

std::vector<AlertEvaluator::Hit> AlertEvaluator::evaluate(std::int64_t now) {
  std::vector<Hit> hits;
  for (auto& [number, state] : states_) {
    if (!state.hasMetricConditions) continue;
    std::vector<std::uint8_t> outcomes;
    for (MetricConditionRuntime& runtime : state.conditions) {
      // The longer of the two spans covers either kind of condition. A window of 60,000 ms gives
      // 600,000,000 ticks, so with the slack 64 seconds are fetched; metricConditionState leaves
      // out what lies before the window.
      const std::int64_t windowTicks =
          std::max(runtime.condition.windowMs, runtime.condition.durationMs) * kEvaluatorTicksPerMs;
      runtime.samples =
          service_.samplesBetween(runtime.metric.key, now - windowTicks - kEvaluatorSlackTicks, now);
      const std::optional<MetricSeriesInfo> series = service_.series(runtime.metric.key);
      // The interval sets the limits for stalls and gaps, so an unknown series or a zero interval
      // falls back to one second.
      runtime.intervalMs =
          series && series->intervalMs > 0 ? static_cast<std::int64_t>(series->intervalMs) : 1000;
      runtime.last = metricConditionState(runtime.condition, runtime.samples, now, runtime.intervalMs);
      outcomes.push_back(runtime.last.result);
    }
    // The outcomes are in the order of the metric nodes, and the cursor starts at the first of
    // them.
    std::size_t cursor = 0;
    const std::uint8_t combined =
        evaluateMetricConditionTree(state.definition.condition.predicate, outcomes, cursor);

    std::u16string reason;
    if (combined == kConditionUnknown) {
      // An undecided alert shows the first condition's reason as it is. When that is empty, the
      // first undecided condition with a reason supplies it, with its id in front if it has one.
      reason = state.conditions.front().last.reason;
      if (reason.empty()) {
        for (const MetricConditionRuntime& runtime : state.conditions) {
          if (runtime.last.result != kConditionUnknown || runtime.last.reason.empty()) continue;
          reason = runtime.id.empty() ? runtime.last.reason : runtime.id + u": " + runtime.last.reason;
          break;
        }
      }
    }
    // front() is valid because hasMetricConditions is set only when there are conditions. The
    // status shows this condition's value, whichever one decided the alert.
    const MetricConditionResult& first = state.conditions.front().last;
    state.status = MetricAlertStatus{number, combined, first.hasValue, first.value, std::move(reason), now};

    // Only false arms the alert again; unknown leaves the flag alone, so a break in the samples
    // does not repeat a hit. The sequence true, true, unknown, true, false, true gives hits at the
    // first and the last.
    if (combined == kConditionFalse) {
      state.armed = true;
    } else if (combined == kConditionTrue && state.armed) {
      state.armed = false;
      hits.emplace_back(number, makeHit(state, now));
    }
  }
  return hits;
}

std::shared_ptr<const AlertMetricHit> AlertEvaluator::makeHit(const MetricAlertState& state,
                                                              std::int64_t now) const {
  auto hit = std::make_shared<AlertMetricHit>();
  hit->time = now;
  hit->decisionTime = 0;
  std::vector<std::u16string> texts;
  // Starts at the first condition so the pointer is never null; the first condition found true
  // replaces it.
  const MetricConditionRuntime* trigger = &state.conditions.front();
  bool triggerFound = false;
  const PredicateNode& root = state.definition.condition.predicate;
  std::vector<const PredicateNode*> nodes;
  collectMetricNodes(root, nodes);
  for (std::size_t i = 0; i < state.conditions.size(); ++i) {
    const MetricConditionRuntime& runtime = state.conditions[i];
    const MetricConditionResult& last = runtime.last;
    MetricConditionProof proof;
    proof.id = runtime.id;
    proof.metric = runtime.metric;
    proof.metricName = nameOf(runtime.metric);
    proof.condition = runtime.condition;
    proof.result = last.result;
    proof.hasValue = last.hasValue;
    proof.value = last.value;
    proof.reason = last.reason;
    proof.intervalMs = std::max<std::int64_t>(runtime.intervalMs, 0);
    // Both ends are clamped to the samples held, so the iterators stay in range. With first 3,
    // count 10 and 8 samples, the window is 3 up to but not including 8.
    const std::size_t begin = std::min(last.first, runtime.samples.size());
    const std::size_t end = std::min(begin + last.count, runtime.samples.size());
    const std::vector<MetricSample> window(runtime.samples.begin() + static_cast<std::ptrdiff_t>(begin),
                                           runtime.samples.begin() + static_cast<std::ptrdiff_t>(end));
    proof.samplesInWindow = window.size();
    if (!window.empty()) {
      proof.firstTime = window.front().time;
      proof.lastTime = window.back().time;
    }
    // The statistics cover the whole window, while the proof keeps only its newest samples. Of 900
    // samples the last 600 are kept and truncated is set.
    proof.statistics = statisticsOf(window);
    proof.truncated = window.size() > kMaxProofSamples;
    proof.samples.assign(
        window.end() - static_cast<std::ptrdiff_t>(std::min(window.size(), kMaxProofSamples)), window.end());
    if (last.result == kConditionTrue) {
      if (!triggerFound) {
        trigger = &runtime;
        triggerFound = true;
      }
      // The decision time is the newest sample time among the conditions that hold; zero means
      // none was found, and now is used instead.
      if (!window.empty()) hit->decisionTime = std::max(hit->decisionTime, window.back().time);
    }
    std::u16string text =
        i < nodes.size() ? describeMetricCondition(*nodes[i], runtime.metric) : std::u16string();
    if (last.hasValue) text += u" (observed " + formatMetricValue(last.value, runtime.metric.unit) + u")";
    texts.push_back(std::move(text));
    hit->conditions.push_back(std::move(proof));
  }
  if (hit->decisionTime == 0) hit->decisionTime = now;
  std::size_t next = 0;
  hit->text = conditionTreeText(root, texts, next, true);
  hit->metric = trigger->metric;
  hit->metricName = nameOf(trigger->metric);
  hit->hasValue = trigger->last.hasValue;
  hit->value = trigger->last.value;
  // The trigger points into state.conditions, and one proof was added for each condition in the
  // same order, so its offset also finds its proof.
  const std::size_t index = static_cast<std::size_t>(trigger - state.conditions.data());
  hit->samples = hit->conditions[index].samples;
  return hit;
}

// Alerts collected only for evidence are left out. Before the first evaluate, a new alert reports
// unknown with time 0.
std::vector<MetricAlertStatus> AlertEvaluator::statuses() const {
  std::vector<MetricAlertStatus> out;
  for (const auto& [number, state] : states_)
    if (state.hasMetricConditions) out.push_back(state.status);
  return out;
}

}  // namespace qv

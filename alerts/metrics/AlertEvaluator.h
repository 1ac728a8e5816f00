#pragma once
// The metric side of the alerts: for every enabled alert whose condition tests performance counters it
// has the metric service collect them, decides each metric condition on every metric update, combines
// the results through the alert's condition tree and reports a hit when the alert's metric condition
// turns true after having been false (or at its first decision). Window thread only; the metric
// service's calls take its own lock.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "alerts/definitions/AlertDefinition.h"
#include "alerts/definitions/CaptureItemMetrics.h"
#include "alerts/metrics/MetricConditionResult.h"

namespace qv {

class MetricService;

class AlertEvaluator {
 public:
  // The metrics of a Metric Set by its name, or nothing when no such set exists.
  using MetricSetLookup =
      std::function<std::optional<std::vector<MetricDefinition>>(std::u16string_view name)>;
  using Hit = std::pair<std::uint32_t, std::shared_ptr<const AlertMetricHit>>;

  static constexpr std::size_t kMaxMetricsPerAlert = 64;
  static constexpr std::uint64_t kIntervalMs = 1000;

  // Without a lookup no Metric Set exists.
  AlertEvaluator(MetricService& service, MetricSetLookup lookup);
  ~AlertEvaluator();
  AlertEvaluator(const AlertEvaluator&) = delete;
  AlertEvaluator& operator=(const AlertEvaluator&) = delete;

  // The alerts as they run; an alert that keeps its number and version keeps its armed state and status.
  void setDefinitions(const std::vector<AlertDefinition>& definitions);
  // `now` in 100-ns ticks by the metric service's clock; the hits in ascending alert number.
  std::vector<Hit> evaluate(std::int64_t now);
  // The last decision of every alert that has metric conditions, ascending by number.
  std::vector<MetricAlertStatus> statuses() const;
  // The metrics an evidence item of kind metrics names (its set's, then its own); a missing set is told
  // in the note beside them.
  CaptureItemMetrics metricsForCaptureItem(const CaptureItem& item) const;
  // Whether the alert's metrics are collected (a consumer of the service is registered for it).
  bool collects(std::uint32_t number) const { return consumers_.count(number) != 0; }

 private:
  struct MetricConditionRuntime {
    std::u16string id;
    MetricDefinition metric;
    MetricCondition condition;
    std::vector<MetricSample> samples;
    std::int64_t intervalMs = 1000;
    MetricConditionResult last;
  };
  struct MetricAlertState {
    AlertDefinition definition;
    std::vector<MetricConditionRuntime> conditions;
    bool hasMetricConditions = false;
    bool armed = true;
    MetricAlertStatus status;
  };

  std::shared_ptr<const AlertMetricHit> makeHit(const MetricAlertState& state, std::int64_t now) const;
  void collect(std::uint32_t number, const std::u16string& name,
               const std::vector<MetricDefinition>& metrics);

  MetricService& service_;
  MetricSetLookup lookup_;
  std::map<std::uint32_t, MetricAlertState> states_;
  std::map<std::uint32_t, std::uint64_t> consumers_;
};

}  // namespace qv

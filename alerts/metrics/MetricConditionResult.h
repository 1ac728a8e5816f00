#pragma once
// What deciding an alert's metric conditions gives: one condition's result over the samples of its
// window, the proof a hit keeps of each condition, the hit itself and an alert's last decision.

#include <cstdint>
#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/series/MetricSample.h"
#include "search/definition/PredicateNode.h"

namespace qv {

inline constexpr std::uint8_t kConditionFalse = 0;
inline constexpr std::uint8_t kConditionTrue = 1;
inline constexpr std::uint8_t kConditionUnknown = 2;

// The parameters of one metric condition node. aggregate latest means none: the samples themselves
// must hold for durationMs (0: the newest sample decides).
struct MetricCondition {
  CompareOp op = CompareOp::gt;
  double threshold = 0;
  MetricAggregate aggregate = MetricAggregate::latest;
  std::int64_t windowMs = 0;
  std::int64_t durationMs = 0;

  static MetricCondition fromNode(const PredicateNode& node);
};

struct MetricConditionResult {
  std::uint8_t result = kConditionUnknown;
  bool hasValue = false;
  double value = 0;
  std::u16string reason;
  std::size_t first = 0;  // the first sample of the window
  std::size_t count = 0;  // the samples looked at
};

struct SampleStatistics {
  std::uint32_t samples = 0;  // 0xFFFFFFFF when more
  std::uint32_t valid = 0;
  double minimum = 0;
  double maximum = 0;
  double average = 0;
  double last = 0;
};

struct MetricConditionProof {
  std::u16string id;
  MetricDefinition metric;
  std::u16string metricName;
  MetricCondition condition;
  std::uint8_t result = kConditionUnknown;
  bool hasValue = false;
  double value = 0;
  std::u16string reason;
  std::uint64_t samplesInWindow = 0;
  std::int64_t firstTime = 0;
  std::int64_t lastTime = 0;
  SampleStatistics statistics;
  std::int64_t intervalMs = 0;
  std::vector<MetricSample> samples;  // the newest kMaxProofSamples of the window
  bool truncated = false;
};

inline constexpr std::size_t kMaxProofSamples = 600;

// Why an alert's metric condition fired, shared by the event, the history and the incident.
struct AlertMetricHit {
  std::u16string text;
  MetricDefinition metric;
  std::u16string metricName;
  bool hasValue = false;
  double value = 0;
  std::vector<MetricSample> samples;
  std::int64_t decisionTime = 0;
  std::vector<MetricConditionProof> conditions;
  std::int64_t time = 0;
};

struct MetricAlertStatus {
  std::uint32_t number = 0;
  std::uint8_t result = kConditionUnknown;
  bool hasValue = false;
  double value = 0;
  std::u16string reason;
  std::int64_t time = 0;
};

}  // namespace qv

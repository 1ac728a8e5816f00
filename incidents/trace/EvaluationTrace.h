#pragma once
// Why an alert fired: its condition written with the condition ids, one entry per condition and group
// with whether it held and whether it contributed to the firing, and the gaps that keep the proof from
// being whole. An incomplete trace keeps its incident from being Complete.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/series/MetricSample.h"
#include "search/definition/PredicateNode.h"

namespace qv {

enum class TraceResult : std::uint8_t { falseResult = 0, trueResult = 1, unknown = 2 };

enum class TraceReference : std::uint8_t {
  none = 0,
  logRecord = 1,
  metricSample = 2,
  metricWindow = 3,
  eventLogRecord = 4,
  aggregateWindow = 5,
};

struct TraceRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;

  friend bool operator==(const TraceRange&, const TraceRange&) = default;
};

struct TraceSummary {
  std::uint32_t count = 0;
  std::uint32_t valid = 0;
  double min = 0;
  double max = 0;
  double avg = 0;
  double last = 0;

  friend bool operator==(const TraceSummary&, const TraceSummary&) = default;
};

struct TraceCondition {
  std::u16string id;
  std::u16string parent;
  std::uint8_t kind = 0;  // the predicate node's kind
  std::u16string description;
  std::u16string source;
  std::int64_t evaluated = 0;
  TraceResult result = TraceResult::unknown;
  bool contributed = false;
  std::u16string reason;
  TraceReference ref = TraceReference::none;
  std::optional<TraceRange> range;
  // Metric conditions only.
  MetricDefinition metric;
  std::u16string label;
  CompareOp op = CompareOp::gt;
  double threshold = 0;
  MetricAggregate aggregate = MetricAggregate::latest;
  std::int64_t windowMs = 0;
  std::int64_t forMs = 0;
  std::optional<double> observed;
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::uint32_t intervalMs = 0;
  TraceSummary summary;
  std::uint32_t series = 0;  // 1-based number of the series with its samples; 0 none

  friend bool operator==(const TraceCondition&, const TraceCondition&) = default;
};

struct TraceSeries {
  std::u16string condition;
  std::vector<MetricSample> samples;
  bool truncated = false;

  friend bool operator==(const TraceSeries&, const TraceSeries&) = default;
};

struct AlertEvaluationTrace {
  static constexpr std::size_t kMaxSeriesSamples = 4'800;
  static constexpr std::size_t kMaxConditions = 64;
  static constexpr std::size_t kMaxGaps = 16;
  static constexpr std::size_t kMaxText = 512;

  std::int64_t activated = 0;
  std::u16string expression;
  std::vector<TraceCondition> conditions;
  std::vector<TraceSeries> series;
  bool complete = true;
  std::vector<std::u16string> gaps;
  bool recordEvaluation = false;
  std::uint64_t evaluatedChars = 0;
  bool truncated = false;

  // The trace becomes incomplete; the text is kept once, among at most 16.
  void addGap(std::u16string_view text);
  // Each group's result from its direct children, the last group first.
  void computeGroupResults();
  // The root contributed when it held; a condition when its parent contributed and it held itself.
  void computeContributions();

  friend bool operator==(const AlertEvaluationTrace&, const AlertEvaluationTrace&) = default;
};

inline constexpr std::uint8_t kTraceKindAll = 0;
inline constexpr std::uint8_t kTraceKindAny = 1;
inline constexpr std::uint8_t kTraceKindMetric = 7;
inline constexpr std::uint8_t kTraceKindCount = 9;

std::u16string_view traceKindWireName(std::uint8_t kind);
std::optional<std::uint8_t> traceKindFromWireName(std::u16string_view name);
std::u16string_view traceResultWireName(TraceResult result);
std::optional<TraceResult> traceResultFromWireName(std::u16string_view name);
std::u16string_view traceReferenceWireName(TraceReference reference);
std::optional<TraceReference> traceReferenceFromWireName(std::u16string_view name);

}  // namespace qv

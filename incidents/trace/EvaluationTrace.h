#pragma once
// Why an alert fired: its condition written with the condition ids, one entry per condition and group
// with whether it held and whether it contributed to the firing, and the gaps that keep the proof from
// being whole. An incomplete trace keeps its incident from being Complete.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  friend bool operator==(const TraceCondition&, const TraceCondition&) = default;
};

struct AlertEvaluationTrace {
  static constexpr std::size_t kMaxConditions = 64;
  static constexpr std::size_t kMaxGaps = 16;
  static constexpr std::size_t kMaxText = 512;

  std::int64_t activated = 0;
  std::u16string expression;
  std::vector<TraceCondition> conditions;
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

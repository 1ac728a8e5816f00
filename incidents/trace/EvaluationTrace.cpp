/*
 * Works out which conditions of a fired alert held and which of them led to the firing, and maps
 * the trace's enums to the names used in JSON. The conditions form a tree kept as a flat list: the
 * root is first, parents stand before their children, and a child names its parent by id. Results
 * flow upwards from the last entry to the first, contributions downwards from the first to the
 * last. Hence computeGroupResults has to run before computeContributions.
 */
#include "incidents/trace/EvaluationTrace.h"

#include <algorithm>
#include <array>

namespace qv {
namespace {

// In all three tables the position is the enum value: "metric" is at 7, which is kTraceKindMetric.
// Inserting or reordering names would change what the numbers mean.
constexpr std::array<std::u16string_view, kTraceKindCount> kKindNames = {
    u"all", u"any", u"text", u"regex", u"field", u"time", u"source", u"metric", u"number"};
constexpr std::array<std::u16string_view, 3> kResultNames = {u"false", u"true", u"unknown"};
constexpr std::array<std::u16string_view, 6> kReferenceNames = {
    u"none", u"logRecord", u"metricSample", u"metricWindow", u"eventLogRecord", u"aggregateWindow"};

// The name at `index`, the one at `fallback` for a value outside the table.
template <std::size_t N>
std::u16string_view traceWireName(const std::array<std::u16string_view, N>& names, std::size_t index,
                                  std::size_t fallback) {
  // Writing cannot fail: a result of 7 is written as "unknown", a kind of 12 as "all".
  return index < N ? names[index] : names[fallback];
}

// Reading is strict where writing is lenient: a name that does not match exactly, case included,
// gives nothing.
template <typename Value, std::size_t N>
std::optional<Value> traceFromWireName(const std::array<std::u16string_view, N>& names,
                                       std::u16string_view name) {
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return static_cast<Value>(found - names.begin());
}

bool isGroupKind(std::uint8_t kind) {
  return kind == kTraceKindAll || kind == kTraceKindAny;
}

}  // namespace

// The trace is marked incomplete before any early return, so a gap whose text is dropped as a
// duplicate or as the seventeenth still counts.
void AlertEvaluationTrace::addGap(std::u16string_view text) {
  complete = false;
  if (gaps.size() >= kMaxGaps) return;
  std::u16string kept(text);
  // A text of 600 characters becomes its first 509 and three dots, 512 in all. Cutting comes
  // before the search for duplicates, so texts that differ only after the cut are kept once.
  if (kept.size() > kMaxText) kept = kept.substr(0, kMaxText - 3) + u"...";
  if (std::find(gaps.begin(), gaps.end(), kept) != gaps.end()) return;
  gaps.push_back(std::move(kept));
}

void AlertEvaluationTrace::computeGroupResults() {
  // Going backwards settles inner groups before the group around them reads their result. A group
  // placed before its parent would be read too early.
  for (std::size_t i = conditions.size(); i-- > 0;) {
    TraceCondition& group = conditions[i];
    if (!isGroupKind(group.kind)) continue;
    bool anyTrue = false;
    bool anyFalse = false;
    bool anyUnknown = false;
    for (const TraceCondition& child : conditions) {
      // A group whose parent equals its own id must not count its own earlier result.
      if (child.parent != group.id || &child == &group) continue;
      anyTrue = anyTrue || child.result == TraceResult::trueResult;
      anyFalse = anyFalse || child.result == TraceResult::falseResult;
      anyUnknown = anyUnknown || child.result == TraceResult::unknown;
    }
    // Unknown matters only when the known children do not settle it: false and unknown give
    // unknown for "any" but false for "all". Without children "any" is false and "all" is true.
    if (group.kind == kTraceKindAny)
      group.result = anyTrue      ? TraceResult::trueResult
                     : anyUnknown ? TraceResult::unknown
                                  : TraceResult::falseResult;
    else
      group.result = anyFalse     ? TraceResult::falseResult
                     : anyUnknown ? TraceResult::unknown
                                  : TraceResult::trueResult;
  }
}

// A condition that held inside a group that failed did not contribute: under a false "all", a true
// child stays false here.
void AlertEvaluationTrace::computeContributions() {
  for (TraceCondition& condition : conditions) condition.contributed = false;
  if (conditions.empty()) return;
  conditions.front().contributed = conditions.front().result == TraceResult::trueResult;
  for (std::size_t i = 1; i < conditions.size(); ++i) {
    TraceCondition& condition = conditions[i];
    // Only earlier entries are searched, since their contribution is already settled. A condition
    // whose parent is not among them does not contribute.
    const auto parent =
        std::find_if(conditions.begin(), conditions.begin() + static_cast<std::ptrdiff_t>(i),
                     [&](const TraceCondition& earlier) { return earlier.id == condition.parent; });
    condition.contributed = parent != conditions.begin() + static_cast<std::ptrdiff_t>(i) &&
                            parent->contributed && condition.result == TraceResult::trueResult;
  }
}

std::u16string_view traceKindWireName(std::uint8_t kind) {
  return traceWireName(kKindNames, kind, 0);
}

std::optional<std::uint8_t> traceKindFromWireName(std::u16string_view name) {
  return traceFromWireName<std::uint8_t>(kKindNames, name);
}

std::u16string_view traceResultWireName(TraceResult result) {
  return traceWireName(kResultNames, static_cast<std::size_t>(result), 2);
}

std::optional<TraceResult> traceResultFromWireName(std::u16string_view name) {
  return traceFromWireName<TraceResult>(kResultNames, name);
}

std::u16string_view traceReferenceWireName(TraceReference reference) {
  return traceWireName(kReferenceNames, static_cast<std::size_t>(reference), 0);
}

std::optional<TraceReference> traceReferenceFromWireName(std::u16string_view name) {
  return traceFromWireName<TraceReference>(kReferenceNames, name);
}

}  // namespace qv

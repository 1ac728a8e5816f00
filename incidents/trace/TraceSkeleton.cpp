/*
 * Walks an alert's predicate tree twice: once to build a one-line expression of condition ids,
 * once to flatten the tree into the trace's condition list. Each list entry carries its parent's
 * id, so the tree can be read back from the flat order. Metric conditions also copy their metric,
 * threshold and windows from the definition.
 */
#include "incidents/trace/TraceSkeleton.h"

#include "search/describe/DefinitionDescription.h"

namespace qv {
namespace {

std::u16string cutDescription(std::u16string text) {
  if (text.size() > AlertEvaluationTrace::kMaxText)
    text = text.substr(0, AlertEvaluationTrace::kMaxText - 3) + u"...";
  return text;
}

// Recursive: ALL of C1 and an ANY of C2 and C3 gives "C1 AND (C2 OR C3)". No branch returns empty
// text, so an empty `text` in the loop reliably means the first child.
std::u16string conditionIdsOf(const PredicateNode& node, bool topLevel) {
  if (!node.isGroup()) return node.id.empty() ? std::u16string(u"?") : node.id;
  const bool all = node.kind == PredicateKind::all;
  if (node.children.empty()) return all ? u"(always)" : u"(never)";
  std::u16string text;
  for (const PredicateNode& child : node.children) {
    if (!text.empty()) text += all ? u" AND " : u" OR ";
    text += conditionIdsOf(child, false);
  }
  // A group with one child adds no brackets, since a nested group that needs them has already
  // added its own.
  if (topLevel || node.children.size() == 1) return text;
  return u"(" + text + u")";
}

void addSkeletonNode(AlertEvaluationTrace& trace, const SearchDefinition& definition,
                     const PredicateNode& node, const std::u16string& parent) {
  // Checked for each node, so a full list drops the remaining siblings as well as deeper levels.
  if (trace.conditions.size() >= AlertEvaluationTrace::kMaxConditions) return;
  TraceCondition condition;
  condition.id = node.id;
  condition.parent = parent;
  condition.kind = static_cast<std::uint8_t>(node.kind);
  if (node.isGroup()) {
    const bool all = node.kind == PredicateKind::all;
    if (node.children.empty())
      condition.description = all ? u"ALL (empty: always)" : u"ANY (empty: never)";
    else
      condition.description = (all ? u"ALL of " : u"ANY of ") + describeConditionIds(node);
  } else if (node.kind == PredicateKind::metric && node.source < definition.sources.size() &&
             definition.sources[node.source].kind == SourceKind::metric) {
    const MetricDefinition& metric = definition.sources[node.source].metric;
    condition.description = describeMetricCondition(node, metric);
    condition.metric = metric;
    condition.label = metric.name.empty() ? counterPath(metric) : metric.name;
    condition.source = condition.label;
    condition.op = node.metricOp;
    condition.threshold = node.metricValue;
    condition.aggregate = node.aggregate;
    condition.windowMs = static_cast<std::int64_t>(node.windowMs);
    condition.forMs = static_cast<std::int64_t>(node.forMs);
    // Either a window or a hold time makes the condition refer to a span of samples instead of
    // one.
    condition.ref =
        node.windowMs != 0 || node.forMs != 0 ? TraceReference::metricWindow : TraceReference::metricSample;
  } else {
    // Also takes metric predicates whose source index is out of range or names a non-metric
    // source; these keep the default `ref`.
    condition.description = describePredicate(node, &definition, false);
    if (node.kind != PredicateKind::metric) condition.ref = TraceReference::logRecord;
  }
  condition.description = cutDescription(std::move(condition.description));
  trace.conditions.push_back(std::move(condition));
  // The parent was pushed first, which gives depth-first order; `condition` is moved from by now,
  // hence `node.id`.
  for (const PredicateNode& child : node.children) addSkeletonNode(trace, definition, child, node.id);
}

}  // namespace

std::u16string describeConditionIds(const PredicateNode& node) {
  return conditionIdsOf(node, true);
}

AlertEvaluationTrace traceSkeleton(const SearchDefinition& definition, std::int64_t triggerTime) {
  AlertEvaluationTrace trace;
  trace.activated = triggerTime;
  trace.expression = describeConditionIds(definition.predicate);
  addSkeletonNode(trace, definition, definition.predicate, {});
  return trace;
}

}  // namespace qv

/*
 * Writes an evaluation trace as the "trace" member of a JSON object and reads it back with checks.
 * Writing adds to an object the caller has open and handles nested braces and commas by hand
 * through the writer's "first" flag. Reading goes from the trace to its conditions, their metric
 * parts and summaries, then to the series, and stops at the first fault with a sentence that says
 * which part was wrong. Results and contributions are taken as recorded, not computed again. The
 * link from a condition to its series can be tested only at the end, when both lists are known.
 */
#include "incidents/trace/TraceJson.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonWriter.h"
#include "incidents/model/SampleJson.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "search/definitionjson/DefinitionNames.h"

namespace qv {
namespace {

constexpr std::array<std::u16string_view, 7> kTraceMembers = {
    u"activated", u"expression", u"complete", u"gaps", u"recordEvaluation", u"conditions", u"series"};
constexpr std::array<std::u16string_view, 2> kRecordEvaluationMembers = {u"evaluatedChars", u"truncated"};
// The metric members lie beside "metric" in the condition itself, not inside it, so they are
// listed here for conditions of every kind.
constexpr std::array<std::u16string_view, 24> kConditionMembers = {
    u"id",       u"parent",      u"kind",      u"description", u"source",   u"evaluated",
    u"result",   u"contributed", u"reason",    u"ref",         u"range",    u"metric",
    u"label",    u"op",          u"threshold", u"aggregate",   u"windowMs", u"forMs",
    u"observed", u"from",        u"to",        u"intervalMs",  u"summary",  u"series"};
constexpr std::array<std::u16string_view, 6> kSummaryMembers = {u"count", u"valid", u"min",
                                                                u"max",   u"avg",   u"last"};
constexpr std::array<std::u16string_view, 3> kSeriesMembers = {u"condition", u"truncated", u"samples"};
// One day: 24 x 60 x 60 x 1,000 milliseconds. It bounds both "windowMs" and "forMs" on reading.
constexpr std::int64_t kMaxConditionWindowMs = 86'400'000;

// Field errors are gathered in an inner object first, so that the sentence passed on can be given
// its prefix. The other readers here do the same.
bool readTraceSummary(const JsonNode& object, TraceSummary& summary, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kSummaryMembers, u"trace summary"))) return false;
  json::FieldFaults inner;
  // Optional, because the writer leaves these four out when no sample was valid; they then become
  // 0.
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> avg;
  std::optional<double> last;
  if (!inner.read(summary.count, readJsonInt32Member(object, u"count")) ||
      !inner.read(summary.valid, readJsonInt32Member(object, u"valid")) ||
      !readOptionalDouble(object, u"min", min, inner) || !readOptionalDouble(object, u"max", max, inner) ||
      !readOptionalDouble(object, u"avg", avg, inner) || !readOptionalDouble(object, u"last", last, inner))
    return faults.noteFirstFieldError(u"trace condition: " + inner.first());
  summary.min = min.value_or(0);
  summary.max = max.value_or(0);
  summary.avg = avg.value_or(0);
  summary.last = last.value_or(0);
  return true;
}

// Takes the whole condition as well as its "metric" member, since the operator, threshold, window
// and the rest are read from the condition.
bool readTraceMetric(const JsonNode& object, const JsonNode& metric, TraceCondition& condition,
                     json::FieldFaults& faults) {
  auto definition = parseMetricDefinition(metric);
  if (!definition) return faults.noteFirstFieldError(u"trace condition: " + definition.problem());
  condition.metric = std::move(*definition);
  const auto op = comparisonOpFromText(JsonNode::textOf(JsonNode::member(object, u"op")));
  const auto aggregate = parseMetricAggregate(JsonNode::textOf(JsonNode::member(object, u"aggregate")));
  // Optional so that a missing threshold can be told from a threshold of 0: the first is refused,
  // the second is valid.
  std::optional<double> threshold;
  json::FieldFaults inner;
  std::uint64_t windowMs = 0;
  std::uint64_t forMs = 0;
  // The windows stay unsigned until they are known to be at most one day, so the casts to signed
  // below cannot overflow.
  if (!op || !aggregate || !readOptionalDouble(object, u"threshold", threshold, inner) || !threshold ||
      !inner.read(windowMs, readJsonIntegerField(object, u"windowMs")) ||
      !inner.read(forMs, readJsonIntegerField(object, u"forMs")) ||
      windowMs > static_cast<std::uint64_t>(kMaxConditionWindowMs) ||
      forMs > static_cast<std::uint64_t>(kMaxConditionWindowMs))
    return faults.noteFirstFieldError(
        u"trace condition: unknown \"op\" / \"aggregate\", or no \"threshold\"");
  condition.op = *op;
  condition.aggregate = *aggregate;
  condition.threshold = *threshold;
  condition.windowMs = static_cast<std::int64_t>(windowMs);
  condition.forMs = static_cast<std::int64_t>(forMs);
  // The series number is only read here. Whether such a series exists is tested at the end of
  // readTraceJson, as the series have not been read yet.
  if (!inner.read(condition.label, requireJsonText(object, u"label")) ||
      !readOptionalDouble(object, u"observed", condition.observed, inner) ||
      !inner.read(condition.from, readJsonUtcTimeField(object, u"from")) ||
      !inner.read(condition.to, readJsonUtcTimeField(object, u"to")) ||
      !inner.read(condition.intervalMs, readJsonInt32Member(object, u"intervalMs")) ||
      !inner.read(condition.series, readJsonInt32Member(object, u"series")))
    return faults.noteFirstFieldError(u"trace condition: " + inner.first());
  // Without a "summary" the condition keeps its default one, all zeros.
  if (const JsonNode* summary = JsonNode::member(object, u"summary"))
    return readTraceSummary(*summary, condition.summary, faults);
  return true;
}

// The condition is changed as reading goes on, so after a failure it is partly filled;
// readTraceJson adds it to the trace only on success.
bool readTraceCondition(const JsonNode& object, TraceCondition& condition, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kConditionMembers, u"trace condition"))) return false;
  json::FieldFaults inner;
  std::u16string kind;
  std::u16string result;
  std::u16string ref;
  if (!inner.read(condition.id, requireJsonText(object, u"id")) ||
      !inner.read(condition.parent, requireJsonText(object, u"parent")) ||
      !inner.read(kind, requireJsonText(object, u"kind", true)) ||
      !inner.read(condition.description, requireJsonText(object, u"description")) ||
      !inner.read(condition.source, requireJsonText(object, u"source")) ||
      !inner.read(condition.evaluated, readJsonUtcTimeField(object, u"evaluated")) ||
      !inner.read(result, requireJsonText(object, u"result", true)) ||
      !inner.read(condition.contributed, readJsonBoolField(object, u"contributed")) ||
      !inner.read(condition.reason, requireJsonText(object, u"reason")) ||
      !inner.read(ref, requireJsonText(object, u"ref", true)))
    return faults.noteFirstFieldError(u"trace condition: " + inner.first());
  // Unknown names are refused here, although writing replaces values outside the tables with a
  // fallback name.
  const auto parsedKind = traceKindFromWireName(kind);
  const auto parsedResult = traceResultFromWireName(result);
  const auto parsedRef = traceReferenceFromWireName(ref);
  if (!parsedKind || !parsedResult || !parsedRef)
    return faults.noteFirstFieldError(u"trace condition: unknown \"kind\", \"result\" or \"ref\"");
  condition.kind = *parsedKind;
  condition.result = *parsedResult;
  condition.ref = *parsedRef;
  // The presence of "metric" decides whether the metric members are read, whereas the writer goes
  // by "ref".
  if (const JsonNode* metric = JsonNode::member(object, u"metric"))
    if (!readTraceMetric(object, *metric, condition, faults)) return false;
  if (const JsonNode* range = JsonNode::member(object, u"range")) {
    if (range->kind != JsonKind::Array || range->children.size() != 2)
      return faults.noteFirstFieldError(u"trace condition: \"range\" is [begin,end]");
    // The upper bound makes the casts to 32 bits below lossless.
    const auto begin = json::wholeNumberOf(&range->children[0], UINT32_MAX);
    const auto end = json::wholeNumberOf(&range->children[1], UINT32_MAX);
    if (!begin || !end) return faults.noteFirstFieldError(u"trace condition: \"range\" is [begin,end]");
    // An empty range is allowed: [5,5] passes, [7,5] does not.
    if (*end < *begin) return faults.noteFirstFieldError(u"trace condition: \"range\" ends before it begins");
    condition.range = TraceRange{static_cast<std::uint32_t>(*begin), static_cast<std::uint32_t>(*end)};
  }
  return true;
}

// Adds its members to the condition object that writeTraceJson has open, so it writes no braces
// around them.
void writeTraceMetric(JsonWriter& writer, const TraceCondition& condition) {
  writer.key(u"metric");
  // The definition comes as finished JSON and is appended as it is; passing it as a text member
  // would quote it.
  writer.text += metricDefinitionJson(condition.metric);
  writer.memberIfNotEmpty(u"label", condition.label);
  writer.member(u"op", comparisonOpText(condition.op));
  writeDoubleMember(writer, u"threshold", condition.threshold);
  writer.member(u"aggregate", metricAggregateName(condition.aggregate));
  // A negative value cast to unsigned would become a huge number, which readTraceMetric would
  // refuse as longer than a day. It is written as 0 instead.
  writer.numberMember(u"windowMs", static_cast<std::uint64_t>(std::max<std::int64_t>(condition.windowMs, 0)));
  writer.numberMember(u"forMs", static_cast<std::uint64_t>(std::max<std::int64_t>(condition.forMs, 0)));
  // Left out when there was no value, so that reading does not turn "nothing observed" into 0.
  if (condition.observed) writeDoubleMember(writer, u"observed", *condition.observed);
  writer.timeMember(u"from", condition.from);
  writer.timeMember(u"to", condition.to);
  if (condition.intervalMs != 0) writer.numberMember(u"intervalMs", condition.intervalMs);
  writer.key(u"summary");
  writer.text += u'{';
  // Set so that the first member inside the new braces gets no comma. It is cleared after the
  // closing brace, so that the next member outside gets one. The same pair surrounds each nested
  // object and list below.
  writer.first = true;
  writer.numberMember(u"count", condition.summary.count);
  writer.numberMember(u"valid", condition.summary.valid);
  // With no valid samples there is no minimum or average to report, and zeros would look like
  // measured values.
  if (condition.summary.valid != 0) {
    writeDoubleMember(writer, u"min", condition.summary.min);
    writeDoubleMember(writer, u"max", condition.summary.max);
    writeDoubleMember(writer, u"avg", condition.summary.avg);
    writeDoubleMember(writer, u"last", condition.summary.last);
  }
  writer.text += u'}';
  writer.first = false;
  if (condition.series != 0) writer.numberMember(u"series", condition.series);
}

// Appends in file order, and that order must be kept: conditions refer to a series by its
// position, counted from 1.
bool readTraceSeries(const JsonNode* list, AlertEvaluationTrace& trace, json::FieldFaults& faults) {
  // A trace without the member is accepted and has no series.
  if (list == nullptr) return true;
  if (list->kind != JsonKind::Array || list->children.size() > 64)
    return faults.noteFirstFieldError(u"trace: \"series\" must be a list");
  std::size_t total = 0;
  for (const JsonNode& element : list->children) {
    if (!faults.pass(json::checkObjectMembers(element, kSeriesMembers, u"trace series"))) return false;
    TraceSeries series;
    json::FieldFaults inner;
    if (!inner.read(series.condition, requireJsonText(element, u"condition", true)) ||
        !inner.read(series.truncated, readJsonBoolField(element, u"truncated")))
      return faults.noteFirstFieldError(u"trace series: " + inner.first());
    // This limit is for one series; the sum over all of them is tested below.
    if (!readSampleList(JsonNode::member(element, u"samples"), kMaxKeptSamples,
                        format(u"\"samples\" holds at most {} samples", kMaxKeptSamples), series.samples,
                        inner))
      return faults.noteFirstFieldError(u"trace series: " + inner.first());
    total += series.samples.size();
    // Tested before the series is added. A sum of exactly 4,800 passes, 4,801 is refused.
    if (total > AlertEvaluationTrace::kMaxSeriesSamples)
      return faults.noteFirstFieldError(
          format(u"trace: at most {} samples together", AlertEvaluationTrace::kMaxSeriesSamples));
    trace.series.push_back(std::move(series));
  }
  return true;
}

}  // namespace

// Needs an open object in the writer and leaves it open. Every name written here must also be in
// the member lists at the top, against which readTraceJson checks the objects.
void writeTraceJson(JsonWriter& writer, const AlertEvaluationTrace& trace) {
  writer.key(u"trace");
  writer.text += u'{';
  writer.first = true;
  writer.timeMember(u"activated", trace.activated);
  writer.member(u"expression", trace.expression);
  writer.boolMemberText(u"complete", trace.complete);
  if (!trace.gaps.empty()) writer.stringArrayMember(u"gaps", trace.gaps);
  // The object's presence is itself the flag: readTraceJson sets recordEvaluation when it finds
  // it, even if the count is 0.
  if (trace.recordEvaluation) {
    writer.key(u"recordEvaluation");
    writer.text += u'{';
    writer.first = true;
    writer.numberMember(u"evaluatedChars", trace.evaluatedChars);
    writer.boolMemberText(u"truncated", trace.truncated);
    writer.text += u'}';
    writer.first = false;
  }
  writer.key(u"conditions");
  writer.text += u'[';
  writer.first = true;
  for (const TraceCondition& condition : trace.conditions) {
    // Has to come before "first" is set for the new object, because the comma depends on whether
    // an element went before in the list.
    writer.comma();
    writer.text += u'{';
    writer.first = true;
    writer.member(u"id", condition.id);
    writer.memberIfNotEmpty(u"parent", condition.parent);
    writer.member(u"kind", traceKindWireName(condition.kind));
    writer.member(u"description", condition.description);
    writer.memberIfNotEmpty(u"source", condition.source);
    writer.timeMember(u"evaluated", condition.evaluated);
    writer.member(u"result", traceResultWireName(condition.result));
    writer.boolMemberText(u"contributed", condition.contributed);
    writer.memberIfNotEmpty(u"reason", condition.reason);
    writer.member(u"ref", traceReferenceWireName(condition.ref));
    if (condition.range) {
      writer.key(u"range");
      writer.text += format(u"[{},{}]", condition.range->begin, condition.range->end);
    }
    // For other references the metric fields are not written, the series number included, so they
    // come back with their defaults.
    if (condition.ref == TraceReference::metricSample || condition.ref == TraceReference::metricWindow)
      writeTraceMetric(writer, condition);
    writer.text += u'}';
    writer.first = false;
  }
  writer.text += u']';
  writer.first = false;
  writer.key(u"series");
  writer.text += u'[';
  writer.first = true;
  // The position in this list is what a condition's series number refers to, so no series may be
  // skipped or moved, not even an empty one.
  for (const TraceSeries& series : trace.series) {
    writer.comma();
    writer.text += u'{';
    writer.first = true;
    writer.member(u"condition", series.condition);
    if (series.truncated) writer.boolMemberText(u"truncated", true);
    writeSamplesMember(writer, u"samples", series.samples);
    writer.text += u'}';
    writer.first = false;
  }
  writer.text += u']';
  writer.first = false;
  writer.text += u'}';
  writer.first = false;
}

// Fills the trace in place and appends to its lists. The caller should pass a fresh trace and
// discard it when the result is false, as it may then be partly filled.
bool readTraceJson(const JsonNode& object, AlertEvaluationTrace& trace, json::FieldFaults& faults) {
  if (!faults.pass(json::checkObjectMembers(object, kTraceMembers, u"trace"))) return false;
  json::FieldFaults inner;
  // A new trace starts as complete. Cleared first, so that being complete has to come from the
  // record and is not assumed.
  trace.complete = false;
  if (!inner.read(trace.activated, readJsonUtcTimeField(object, u"activated")) ||
      !inner.read(trace.expression, requireJsonText(object, u"expression")) ||
      !inner.read(trace.complete, readJsonBoolField(object, u"complete")) ||
      !inner.read(trace.gaps, readJsonTextListField(object, u"gaps", AlertEvaluationTrace::kMaxGaps)))
    return faults.noteFirstFieldError(u"trace: " + inner.first());
  if (const JsonNode* evaluation = JsonNode::member(object, u"recordEvaluation")) {
    if (!inner.pass(
            json::checkObjectMembers(*evaluation, kRecordEvaluationMembers, u"trace.recordEvaluation")) ||
        !inner.read(trace.evaluatedChars, readJsonIntegerField(*evaluation, u"evaluatedChars", true)) ||
        !inner.read(trace.truncated, readJsonBoolField(*evaluation, u"truncated")))
      return faults.noteFirstFieldError(u"trace: " + inner.first());
    trace.recordEvaluation = true;
  }
  // Unlike "series", this list must be present, though it may be empty.
  const JsonNode* conditions = JsonNode::member(object, u"conditions");
  if (conditions == nullptr || conditions->kind != JsonKind::Array ||
      conditions->children.size() > AlertEvaluationTrace::kMaxConditions)
    return faults.noteFirstFieldError(
        format(u"trace: \"conditions\" must be a list of at most {}", AlertEvaluationTrace::kMaxConditions));
  for (const JsonNode& element : conditions->children) {
    TraceCondition condition;
    if (!readTraceCondition(element, condition, faults)) return false;
    trace.conditions.push_back(std::move(condition));
  }
  if (!readTraceSeries(JsonNode::member(object, u"series"), trace, faults)) return false;
  // With two series, the numbers 0 (none), 1 and 2 pass and 3 is refused. A user of the trace can
  // therefore index with the number less one once it has ruled out 0.
  for (const TraceCondition& condition : trace.conditions)
    if (condition.series > trace.series.size())
      return faults.noteFirstFieldError(u"trace condition: \"series\" names no series");
  return true;
}

}  // namespace qv

#include "incidents/trace/TraceJson.h"

#include <algorithm>
#include <array>

#include "core/base/Format.h"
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
constexpr std::array<std::u16string_view, 24> kConditionMembers = {
    u"id",       u"parent",      u"kind",      u"description", u"source",   u"evaluated",
    u"result",   u"contributed", u"reason",    u"ref",         u"range",    u"metric",
    u"label",    u"op",          u"threshold", u"aggregate",   u"windowMs", u"forMs",
    u"observed", u"from",        u"to",        u"intervalMs",  u"summary",  u"series"};
constexpr std::array<std::u16string_view, 6> kSummaryMembers = {u"count", u"valid", u"min",
                                                                u"max",   u"avg",   u"last"};
constexpr std::array<std::u16string_view, 3> kSeriesMembers = {u"condition", u"truncated", u"samples"};
constexpr std::int64_t kMaxConditionWindowMs = 86'400'000;

bool traceFail(std::u16string& error, std::u16string message) {
  if (error.empty()) error = std::move(message);
  return false;
}

bool readTraceSummary(const JsonNode& object, TraceSummary& summary, std::u16string& error) {
  if (!json::checkMembers(object, kSummaryMembers, u"trace summary", error)) return false;
  std::u16string inner;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> avg;
  std::optional<double> last;
  if (!readJsonInt32Member(object, u"count", summary.count, inner) ||
      !readJsonInt32Member(object, u"valid", summary.valid, inner) ||
      !readOptionalDouble(object, u"min", min, inner) || !readOptionalDouble(object, u"max", max, inner) ||
      !readOptionalDouble(object, u"avg", avg, inner) || !readOptionalDouble(object, u"last", last, inner))
    return traceFail(error, u"trace condition: " + inner);
  summary.min = min.value_or(0);
  summary.max = max.value_or(0);
  summary.avg = avg.value_or(0);
  summary.last = last.value_or(0);
  return true;
}

bool readTraceMetric(const JsonNode& object, const JsonNode& metric, TraceCondition& condition,
                     std::u16string& error) {
  std::u16string message;
  auto definition = parseMetricDefinition(metric, &message);
  if (!definition) return traceFail(error, u"trace condition: " + message);
  condition.metric = std::move(*definition);
  const auto op = comparisonOpFromText(JsonNode::textOf(JsonNode::member(object, u"op")));
  const auto aggregate = metricAggregateByName(JsonNode::textOf(JsonNode::member(object, u"aggregate")));
  std::optional<double> threshold;
  std::u16string inner;
  std::uint64_t windowMs = 0;
  std::uint64_t forMs = 0;
  if (!op || !aggregate || !readOptionalDouble(object, u"threshold", threshold, inner) || !threshold ||
      !readJsonIntegerField(object, u"windowMs", windowMs, inner) ||
      !readJsonIntegerField(object, u"forMs", forMs, inner) ||
      windowMs > static_cast<std::uint64_t>(kMaxConditionWindowMs) ||
      forMs > static_cast<std::uint64_t>(kMaxConditionWindowMs))
    return traceFail(error, u"trace condition: unknown \"op\" / \"aggregate\", or no \"threshold\"");
  condition.op = *op;
  condition.aggregate = *aggregate;
  condition.threshold = *threshold;
  condition.windowMs = static_cast<std::int64_t>(windowMs);
  condition.forMs = static_cast<std::int64_t>(forMs);
  if (!requireJsonText(object, u"label", condition.label, inner) ||
      !readOptionalDouble(object, u"observed", condition.observed, inner) ||
      !readJsonUtcTimeField(object, u"from", condition.from, inner) ||
      !readJsonUtcTimeField(object, u"to", condition.to, inner) ||
      !readJsonInt32Member(object, u"intervalMs", condition.intervalMs, inner) ||
      !readJsonInt32Member(object, u"series", condition.series, inner))
    return traceFail(error, u"trace condition: " + inner);
  if (const JsonNode* summary = JsonNode::member(object, u"summary"))
    return readTraceSummary(*summary, condition.summary, error);
  return true;
}

bool readTraceCondition(const JsonNode& object, TraceCondition& condition, std::u16string& error) {
  if (!json::checkMembers(object, kConditionMembers, u"trace condition", error)) return false;
  std::u16string inner;
  std::u16string kind;
  std::u16string result;
  std::u16string ref;
  if (!requireJsonText(object, u"id", condition.id, inner) ||
      !requireJsonText(object, u"parent", condition.parent, inner) ||
      !requireJsonText(object, u"kind", kind, inner, true) ||
      !requireJsonText(object, u"description", condition.description, inner) ||
      !requireJsonText(object, u"source", condition.source, inner) ||
      !readJsonUtcTimeField(object, u"evaluated", condition.evaluated, inner) ||
      !requireJsonText(object, u"result", result, inner, true) ||
      !readJsonBoolField(object, u"contributed", condition.contributed, inner) ||
      !requireJsonText(object, u"reason", condition.reason, inner) ||
      !requireJsonText(object, u"ref", ref, inner, true))
    return traceFail(error, u"trace condition: " + inner);
  const auto parsedKind = traceKindFromWireName(kind);
  const auto parsedResult = traceResultFromWireName(result);
  const auto parsedRef = traceReferenceFromWireName(ref);
  if (!parsedKind || !parsedResult || !parsedRef)
    return traceFail(error, u"trace condition: unknown \"kind\", \"result\" or \"ref\"");
  condition.kind = *parsedKind;
  condition.result = *parsedResult;
  condition.ref = *parsedRef;
  if (const JsonNode* metric = JsonNode::member(object, u"metric"))
    if (!readTraceMetric(object, *metric, condition, error)) return false;
  if (const JsonNode* range = JsonNode::member(object, u"range")) {
    if (range->kind != JsonKind::Array || range->children.size() != 2)
      return traceFail(error, u"trace condition: \"range\" is [begin,end]");
    const auto begin = json::wholeNumberOf(&range->children[0], UINT32_MAX);
    const auto end = json::wholeNumberOf(&range->children[1], UINT32_MAX);
    if (!begin || !end) return traceFail(error, u"trace condition: \"range\" is [begin,end]");
    if (*end < *begin) return traceFail(error, u"trace condition: \"range\" ends before it begins");
    condition.range = TraceRange{static_cast<std::uint32_t>(*begin), static_cast<std::uint32_t>(*end)};
  }
  return true;
}

void writeTraceMetric(JsonWriter& writer, const TraceCondition& condition) {
  writer.key(u"metric");
  writer.text += metricDefinitionJson(condition.metric);
  writer.memberIfNotEmpty(u"label", condition.label);
  writer.member(u"op", comparisonOpText(condition.op));
  writeDoubleMember(writer, u"threshold", condition.threshold);
  writer.member(u"aggregate", metricAggregateName(condition.aggregate));
  writer.numberMember(u"windowMs", static_cast<std::uint64_t>(std::max<std::int64_t>(condition.windowMs, 0)));
  writer.numberMember(u"forMs", static_cast<std::uint64_t>(std::max<std::int64_t>(condition.forMs, 0)));
  if (condition.observed) writeDoubleMember(writer, u"observed", *condition.observed);
  writer.timeMember(u"from", condition.from);
  writer.timeMember(u"to", condition.to);
  if (condition.intervalMs != 0) writer.numberMember(u"intervalMs", condition.intervalMs);
  writer.key(u"summary");
  writer.text += u'{';
  writer.first = true;
  writer.numberMember(u"count", condition.summary.count);
  writer.numberMember(u"valid", condition.summary.valid);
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

bool readTraceSeries(const JsonNode* list, AlertEvaluationTrace& trace, std::u16string& error) {
  if (list == nullptr) return true;
  if (list->kind != JsonKind::Array || list->children.size() > 64)
    return traceFail(error, u"trace: \"series\" must be a list");
  std::size_t total = 0;
  for (const JsonNode& element : list->children) {
    if (!json::checkMembers(element, kSeriesMembers, u"trace series", error)) return false;
    TraceSeries series;
    std::u16string inner;
    if (!requireJsonText(element, u"condition", series.condition, inner, true) ||
        !readJsonBoolField(element, u"truncated", series.truncated, inner))
      return traceFail(error, u"trace series: " + inner);
    if (!readSampleList(JsonNode::member(element, u"samples"), kMaxKeptSamples,
                        format(u"\"samples\" holds at most {} samples", kMaxKeptSamples), series.samples,
                        inner))
      return traceFail(error, u"trace series: " + inner);
    total += series.samples.size();
    if (total > AlertEvaluationTrace::kMaxSeriesSamples)
      return traceFail(
          error, format(u"trace: at most {} samples together", AlertEvaluationTrace::kMaxSeriesSamples));
    trace.series.push_back(std::move(series));
  }
  return true;
}

}  // namespace

void writeTraceJson(JsonWriter& writer, const AlertEvaluationTrace& trace) {
  writer.key(u"trace");
  writer.text += u'{';
  writer.first = true;
  writer.timeMember(u"activated", trace.activated);
  writer.member(u"expression", trace.expression);
  writer.boolMemberText(u"complete", trace.complete);
  if (!trace.gaps.empty()) writer.stringArrayMember(u"gaps", trace.gaps);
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

bool readTraceJson(const JsonNode& object, AlertEvaluationTrace& trace, std::u16string& error) {
  if (!json::checkMembers(object, kTraceMembers, u"trace", error)) return false;
  std::u16string inner;
  trace.complete = false;
  if (!readJsonUtcTimeField(object, u"activated", trace.activated, inner) ||
      !requireJsonText(object, u"expression", trace.expression, inner) ||
      !readJsonBoolField(object, u"complete", trace.complete, inner) ||
      !readJsonTextListField(object, u"gaps", trace.gaps, inner, AlertEvaluationTrace::kMaxGaps))
    return traceFail(error, u"trace: " + inner);
  if (const JsonNode* evaluation = JsonNode::member(object, u"recordEvaluation")) {
    if (!json::checkMembers(*evaluation, kRecordEvaluationMembers, u"trace.recordEvaluation", inner) ||
        !readJsonIntegerField(*evaluation, u"evaluatedChars", trace.evaluatedChars, inner, true) ||
        !readJsonBoolField(*evaluation, u"truncated", trace.truncated, inner))
      return traceFail(error, u"trace: " + inner);
    trace.recordEvaluation = true;
  }
  const JsonNode* conditions = JsonNode::member(object, u"conditions");
  if (conditions == nullptr || conditions->kind != JsonKind::Array ||
      conditions->children.size() > AlertEvaluationTrace::kMaxConditions)
    return traceFail(error, format(u"trace: \"conditions\" must be a list of at most {}",
                                   AlertEvaluationTrace::kMaxConditions));
  for (const JsonNode& element : conditions->children) {
    TraceCondition condition;
    if (!readTraceCondition(element, condition, error)) return false;
    trace.conditions.push_back(std::move(condition));
  }
  if (!readTraceSeries(JsonNode::member(object, u"series"), trace, error)) return false;
  for (const TraceCondition& condition : trace.conditions)
    if (condition.series > trace.series.size())
      return traceFail(error, u"trace condition: \"series\" names no series");
  return true;
}

}  // namespace qv

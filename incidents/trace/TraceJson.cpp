#include "incidents/trace/TraceJson.h"

#include <array>

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonWriter.h"

namespace qv {
namespace {

constexpr std::array<std::u16string_view, 7> kTraceMembers = {
    u"activated", u"expression", u"complete", u"gaps", u"recordEvaluation", u"conditions", u"series"};
constexpr std::array<std::u16string_view, 2> kRecordEvaluationMembers = {u"evaluatedChars", u"truncated"};
constexpr std::array<std::u16string_view, 11> kConditionMembers = {
    u"id",     u"parent",      u"kind",   u"description", u"source", u"evaluated",
    u"result", u"contributed", u"reason", u"ref",         u"range"};

bool traceFail(std::u16string& error, std::u16string message) {
  if (error.empty()) error = std::move(message);
  return false;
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
  // Metric conditions carry their metric; this Varnek keeps no metric decisions in a trace.
  if (condition.kind == kTraceKindMetric && condition.ref != TraceReference::none)
    return traceFail(error, u"trace condition: metric conditions are not kept by this Varnek");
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
    writer.text += u'}';
    writer.first = false;
  }
  writer.text += u']';
  writer.first = false;
  writer.key(u"series");
  writer.text += u"[]";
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
  if (const JsonNode* series = JsonNode::member(object, u"series"))
    if (series->kind != JsonKind::Array || !series->children.empty())
      return traceFail(error, u"trace: \"series\" must be a list");
  return true;
}

}  // namespace qv

#include "mcp/tools/blocks/MetricBlocks.h"

#include <algorithm>

#include "core/json/JsonNode.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/json/JsonOut.h"
#include "metrics/definition/MetricDefinitionJson.h"
#include "metrics/definition/MetricJsonMembers.h"
#include "metrics/definition/MetricNames.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/document/MetricsDocument.h"
#include "metrics/service/MetricService.h"
#include "search/describe/MetricValueText.h"

namespace qv::mcp {

std::u16string metricDefinitionJson(const JsonNode& value) {
  if (value.kind != JsonKind::Object) return JsonNode::toText(value);
  std::u16string text = u"{";
  for (const JsonNode& member : value.children) {
    if (text.size() > 1) text += u',';
    text += u'"';
    for (const char16_t c : member.key) {
      if (c < 0x20) continue;
      if (c == u'"' || c == u'\\') text += u'\\';
      text += c;
    }
    text += u"\":";
    text += JsonNode::toText(member);
  }
  if (!detail::findMember(value, u"provider"))
    text += std::u16string(text.size() > 1 ? u"," : u"") + u"\"provider\":\"pdh\"";
  const JsonNode* object = detail::findMember(value, u"object");
  const JsonNode* counter = detail::findMember(value, u"counter");
  if (!detail::findMember(value, u"unit") && object && counter && object->kind == JsonKind::String &&
      counter->kind == JsonKind::String) {
    const JsonNode* instance = detail::findMember(value, u"instance");
    const MetricDefinition made = makeMetricDefinition(object->text, counter->text,
                                                       instance && instance->kind == JsonKind::String
                                                           ? std::u16string_view(instance->text)
                                                           : std::u16string_view());
    text += u",\"unit\":\"" + std::u16string(metricUnitWord(made.unit)) + u"\"";
  }
  text += u'}';
  return text;
}

}  // namespace qv::mcp

namespace qv::mcp::detail {

const JsonNode* findMember(const JsonNode& object, std::u16string_view key) {
  for (const JsonNode& member : object.children) {
    if (member.hasKey && member.key == key) return &member;
  }
  return nullptr;
}

std::string metricUnitName(MetricUnit unit) {
  return utf16ToUtf8(metricUnitWord(unit));
}

std::string_view qualityName(MetricQuality quality) {
  switch (quality) {
    case MetricQuality::Valid:
      return "valid";
    case MetricQuality::WarmingUp:
      return "warmup";
    case MetricQuality::NotRunning:
      return "missing";
    case MetricQuality::AccessDenied:
      return "denied";
    case MetricQuality::Unavailable:
      break;
  }
  return "error";
}

std::u16string canonicalMetricName(const MetricDefinition& definition) {
  return definition.object + u" \\ " + definition.counter;
}

void writeMetricDescriptor(JsonOut& out, const MetricDefinition& definition, const SeriesStyles* display,
                           const CounterNames& localNames, const InvestigationEnvironment& environment) {
  out.member("metricId", definition.key).member("canonicalName", canonicalMetricName(definition));
  out.member("object", definition.object).member("counter", definition.counter);
  if (!definition.instance.empty()) out.member("instance", definition.instance);
  if (!definition.counterSet.empty()) out.member("counterSet", definition.counterSet);
  const std::u16string alias = display != nullptr ? display->get(definition.key).alias : std::u16string();
  if (!alias.empty()) out.member("alias", alias);
  const auto mode =
      static_cast<MetricNameDisplay>(environment.counterNames <= 2 ? environment.counterNames : 0);
  out.member("label", metricLabel(definition, alias, {localNames.object, localNames.counter}, mode));
  if (!localNames.counter.empty() && localNames.counter != definition.counter) {
    out.member("localizedName", (localNames.object.empty() ? definition.object : localNames.object) +
                                    u" \\ " + localNames.counter);
  }
  if (definition.localized) out.boolMember("englishNameUnknown", true);
  const std::u16string_view unitText = metricUnitText(definition.unit);
  out.member("unit", unitText.empty() ? std::u16string_view(u"count") : unitText);
  out.textMember("unitKey", metricUnitName(definition.unit));
  out.key("definition").raw(utf16ToUtf8(qv::metricDefinitionJson(definition)));
}

void writeSample(JsonOut& out, std::string_view name, const std::optional<MetricSample>& sample,
                 MetricUnit unit) {
  if (!sample) return;
  out.key(name).beginObject().member("time", formatIsoUtcMillis(sample->time));
  out.textMember("quality", qualityName(sample->quality));
  if (sample->quality == MetricQuality::Valid)
    out.key("value").real(sample->value).member("formatted", formatMetricValue(sample->value, unit));
  out.endObject();
}

void writeMetricSetOrigin(JsonOut& out, const MetricsDocument& document) {
  if (!document.origin().hasSet()) return;
  out.key("metricSet").beginObject().member("id", document.origin().setId);
  out.boolMember("builtin", document.origin().builtIn).boolMember("changed", document.differsFromSet());
  out.endObject();
}

void writeMetricsViewStatus(JsonOut& out, const MetricsDocument& document, const MetricService& service,
                            const InvestigationEnvironment& environment) {
  out.key("metrics").beginObject().member("name", document.title());
  out.numberMember("intervalMs", document.intervalMs());
  writeMetricSetOrigin(out, document);
  out.numberMember("metricCount", document.metrics().size());
  std::optional<std::pair<std::int64_t, std::int64_t>> retained;
  out.key("series").beginArray();
  for (const MetricDefinition& definition : document.metrics()) {
    const std::optional<MetricSeriesInfo> series = service.series(definition.key);
    out.beginObject();
    writeMetricDescriptor(out, definition, &document.styles(), series ? series->localNames : CounterNames{},
                          environment);
    if (series && series->newest) out.textMember("quality", qualityName(series->newest->quality));
    out.endObject();
    if (const auto span = service.retainedRange(definition.key)) {
      if (!retained) {
        retained = span;
      } else {
        retained->first = std::min(retained->first, span->first);
        retained->second = std::max(retained->second, span->second);
      }
    }
  }
  out.endArray();
  if (retained) {
    out.key("retainedHistory").beginObject().member("from", formatIsoUtcMillis(retained->first));
    out.member("to", formatIsoUtcMillis(retained->second)).endObject();
  }
  out.endObject();
}

}  // namespace qv::mcp::detail

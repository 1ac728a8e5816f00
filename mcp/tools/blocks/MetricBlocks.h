#pragma once
// The JSON pieces every answer that speaks of a metric is made of: the words for its unit and for a
// sample's quality, its identity members, one sample, and the status of a Metrics View.

#include <optional>
#include <string>
#include <string_view>

#include "metrics/definition/MetricDefinition.h"
#include "metrics/provider/MetricReading.h"

namespace qv {
struct JsonNode;
class MetricService;
class MetricsDocument;
class SeriesStyles;
struct MetricSample;
}  // namespace qv

namespace qv::mcp {
struct InvestigationEnvironment;
struct JsonOut;

// The canonical JSON text of a metric an AI client gave: its members as given, then "provider" "pdh"
// and the unit word its counter's name gives when it lacks them. A value that is no object, unchanged.
std::u16string metricDefinitionJson(const JsonNode& value);
}  // namespace qv::mcp

namespace qv::mcp::detail {

// "count", "percent", "bytes", "bytesPerSecond", "perSecond" or "seconds".
std::string metricUnitName(MetricUnit unit);
// "valid", "warmup", "missing", "denied" or "error".
std::string_view qualityName(MetricQuality quality);
// The object, " \ " and the counter; the instance is no part of it.
std::u16string canonicalMetricName(const MetricDefinition& definition);

// The first member of `object` whose key is exactly `key`, or null.
const JsonNode* findMember(const JsonNode& object, std::u16string_view key);

// The identity members of one metric inside the current object: its id, names, unit and definition.
// `display` gives the alias (none: no alias); `localNames` the system's own names, when known.
void writeMetricDescriptor(JsonOut& out, const MetricDefinition& definition, const SeriesStyles* display,
                           const CounterNames& localNames, const InvestigationEnvironment& environment);
// The member `name` as {time, quality, value, formatted}; nothing when there is no sample.
void writeSample(JsonOut& out, std::string_view name, const std::optional<MetricSample>& sample,
                 MetricUnit unit);
// The member `metricSet` {id, builtin, changed} of a view opened from a Metric Set; nothing otherwise.
void writeMetricSetOrigin(JsonOut& out, const MetricsDocument& document);
// The member `metrics` of a Metrics View source: its name, interval, set, series and retained history.
void writeMetricsViewStatus(JsonOut& out, const MetricsDocument& document, const MetricService& service,
                            const InvestigationEnvironment& environment);

}  // namespace qv::mcp::detail

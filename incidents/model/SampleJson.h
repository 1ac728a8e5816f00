#pragma once
// Metric samples and metric objects as occurrence records and item files keep them: a sample as "t",
// then "v" (or null and its quality "q"), "f" and "o"; a metric as its definition, label and problem.

#include <optional>
#include <string>
#include <vector>

#include "core/json/FieldFaults.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/series/MetricSample.h"

namespace qv {

struct JsonWriter;
struct JsonNode;

inline constexpr std::size_t kMaxKeptSamples = 600;

// The members of a sample without the braces; `first` as the writer keeps it.
void writeSampleJson(JsonWriter& writer, const MetricSample& sample);
// Check name "sample"; the first problem is kept in `faults`.
bool parseSampleJson(const JsonNode& object, MetricSample& sample, json::FieldFaults& faults);
// An array of sample objects as the member `name`.
void writeSamplesMember(JsonWriter& writer, std::u16string_view name,
                        const std::vector<MetricSample>& samples);
// A list of at most `limit` sample objects; `tooMany` is the message beyond it.
bool readSampleList(const JsonNode* list, std::size_t limit, std::u16string_view tooMany,
                    std::vector<MetricSample>& samples, json::FieldFaults& faults);

// "{}" of the shortest round trip, or null when not finite.
void writeDoubleMember(JsonWriter& writer, std::u16string_view name, double value);
// A finite number, or null (nothing) when `nullable`; absent leaves `value` unchanged.
bool readOptionalDouble(const JsonNode& object, std::u16string_view name, std::optional<double>& value,
                        json::FieldFaults& faults);

// One metric of a metric trigger or item: its definition, label and why it was not collected.
struct MetricEntry {
  MetricDefinition definition;
  std::u16string label;
  std::u16string problem;

  friend bool operator==(const MetricEntry&, const MetricEntry&) = default;
};

// As the member `name`, or as an array element when `name` is empty.
void writeMetricEntry(JsonWriter& writer, std::u16string_view name, const MetricEntry& entry);
// Check name "metric".
bool readMetricEntry(const JsonNode& object, MetricEntry& entry, json::FieldFaults& faults);

// The label of a metric: its display name, or its counter path with its instance.
std::u16string metricLabelOf(const MetricDefinition& definition);

}  // namespace qv

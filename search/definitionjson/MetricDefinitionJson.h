#pragma once
// The JSON object of a metric definition, embedded unchanged wherever a metric is stored or exchanged.

#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/json/JsonNode.h"
#include "search/definition/MetricDefinition.h"

namespace qv {

// The definition, or {invalid data, "metric definition"} with the first problem (starting with the
// context "metric") in `message` when given. Sets `name` (the display name when none is given) and
// `key`, and repairs the units of two counters that Windows reports as plain counts.
Result<MetricDefinition> parseMetricDefinition(const JsonNode& node, std::u16string* message = nullptr);

// The same reading under a caller's context; false with the first message noted in `error`.
bool readMetricDefinition(const JsonNode& node, std::u16string_view context, MetricDefinition& out,
                          std::u16string& error);

// One compact JSON object, readable by parseMetricDefinition.
std::u16string metricDefinitionJson(const MetricDefinition& metric);

}  // namespace qv

#pragma once
// The JSON object of a metric definition, shared by every file and request that stores a metric: read
// with every check, and written so that reading it back gives an equal definition.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"
#include "metrics/definition/MetricDefinition.h"

namespace qv {

// A view's metrics, and a consumer's, are at most this many.
inline constexpr std::size_t kMaxMetricsPerList = 64;

// Reads one definition under the context "metric": the definition, or the message that refuses it.
// Nothing partly read is ever returned.
Checked<MetricDefinition> parseMetricDefinition(const JsonNode& node);
// The same reading under the caller's context.
Checked<MetricDefinition> readMetricDefinition(const JsonNode& node, std::u16string_view context);
// The member "metrics" of a view's state: at most 64 definitions with distinct keys.
Checked<std::vector<MetricDefinition>> readMetricList(const JsonNode& node, std::u16string_view context);

// One compact JSON object; members that hold their defaults are left out.
std::u16string metricDefinitionJson(const MetricDefinition& definition);

}  // namespace qv

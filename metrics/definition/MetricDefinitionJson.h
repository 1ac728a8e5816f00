#pragma once
// The JSON object of a metric definition, shared by every file and request that stores a metric: read
// with every check, and written so that reading it back gives an equal definition.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "core/json/JsonNode.h"
#include "metrics/definition/MetricDefinition.h"

namespace qv {

// A view's metrics, and a consumer's, are at most this many.
inline constexpr std::size_t kMaxMetricsPerList = 64;

// Reads one definition under the context "metric"; an invalid-data error ("metric definition") whose
// message goes to `errorText` when given. Nothing partly read is ever returned.
Result<MetricDefinition> parseMetricDefinition(const JsonNode& node, std::u16string* errorText = nullptr);
// The same reading under the caller's context; the message is noted in `error` only while it is empty.
std::optional<MetricDefinition> readMetricDefinition(const JsonNode& node, std::u16string_view context,
                                                     std::u16string& error);
// The member "metrics" of a view's state: at most 64 definitions with distinct keys. Fails at once when
// `error` already holds a message; `metrics` is replaced only on success.
bool readMetricList(std::u16string& error, const JsonNode& node, std::u16string_view context,
                    std::vector<MetricDefinition>& metrics);

// One compact JSON object; members that hold their defaults are left out.
std::u16string metricDefinitionJson(const MetricDefinition& definition);

}  // namespace qv

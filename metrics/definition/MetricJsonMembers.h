#pragma once
// The member readers of metric definitions: each returns the value or the sentence that refuses it,
// and the sentences begin with the caller's context. A reader of many members keeps the first refusal
// with json::FieldFaults, so that a document reports its first fault.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"
#include "metrics/definition/MetricDefinition.h"

namespace qv {

namespace json {

// Texts of a definition hold at most this many characters.
inline constexpr std::size_t kMetricTextMaxLength = 1024;

// A missing member is empty unless required; a required member must not be empty.
Checked<std::u16string> readTextMember(const JsonNode& node, std::u16string_view member,
                                       std::u16string_view context, bool required);
// A JSON number whose whole spelling reads as a finite double.
Checked<double> readNumberMember(const JsonNode& node, std::u16string_view context);

}  // namespace json

// The optional word "policy" ("fixed", "followName", "pinPid"); absent or empty is fixed.
Checked<MetricPolicy> readPolicyMember(const JsonNode& node, std::u16string_view context);
// The required word "unit".
Checked<MetricUnit> readUnitMember(const JsonNode& node, std::u16string_view context);

// The JSON words of the enumerations; a unit outside the six is written as "count".
std::u16string_view metricPolicyWord(MetricPolicy policy);
std::u16string_view metricUnitWord(MetricUnit unit);

}  // namespace qv

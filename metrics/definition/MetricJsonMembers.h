#pragma once
// The member readers of metric definitions. Each notes its message in `error` only while that text is
// empty, so that a document reports its first fault; the messages begin with the caller's context.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/JsonNode.h"
#include "metrics/definition/MetricDefinition.h"

namespace qv {

namespace json {

// Texts of a definition hold at most this many characters.
inline constexpr std::size_t kMetricTextMaxLength = 1024;

// Stores the message only while `error` is empty; always false.
bool noteFirstError(std::u16string& error, std::u16string message);
// A missing member is empty unless required; a required member must not be empty.
std::optional<std::u16string> readTextMember(const JsonNode& node, std::u16string_view member,
                                             std::u16string_view context, bool required,
                                             std::u16string& error);
// A JSON number whose whole spelling reads as a finite double.
std::optional<double> readNumberMember(const JsonNode& node, std::u16string_view context,
                                       std::u16string& error);

}  // namespace json

// The optional word "policy" ("fixed", "followName", "pinPid"); absent or empty is fixed.
std::optional<MetricPolicy> readPolicyMember(const JsonNode& node, std::u16string_view context,
                                             std::u16string& error);
// The required word "unit".
std::optional<MetricUnit> readUnitMember(const JsonNode& node, std::u16string_view context,
                                         std::u16string& error);

// The JSON words of the enumerations; a unit outside the six is written as "count".
std::u16string_view metricPolicyWord(MetricPolicy policy);
std::u16string_view metricUnitWord(MetricUnit unit);

}  // namespace qv

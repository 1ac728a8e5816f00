#pragma once
// The running form of an alert definition: one pattern when the condition is a single text, regex or
// field condition, the watched file, the trigger and the actions as bits.

#include <string>

#include "alerts/definitions/AlertDefinition.h"
#include "core/settings/records/AlertRule.h"

namespace qv {

// `enabled` only when the definition is enabled and can run live.
AlertRule alertRuleFromDefinition(const AlertDefinition& definition);

// The rule's name, or its pattern when it has none.
std::u16string alertRuleDisplayName(const AlertRule& rule);

// "Info", "Warning", "Error", "Critical"; "Warning" for any other value.
std::u16string_view severityName(AlertSeverity severity);

}  // namespace qv

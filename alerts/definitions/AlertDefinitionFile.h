#pragma once
// The file of one alert: one compact JSON object of kind "varnek.alert", schema version 1 or 2.

#include <string>
#include <string_view>

#include "alerts/definitions/AlertDefinition.h"
#include "core/base/Checked.h"

namespace qv {

// The definition, or its first problem. Neither assigns condition ids nor checks the limits a save
// applies: the store does both.
Checked<AlertDefinition> parseAlertDefinition(std::u16string_view text);

// The file's text, in the lowest schema version that holds the definition; it reads back to an equal
// definition.
std::u16string writeAlertDefinitionJson(const AlertDefinition& definition);

}  // namespace qv

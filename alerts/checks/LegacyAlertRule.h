#pragma once
// Alert rules that earlier versions kept in settings.ini, as alert definitions.

#include "alerts/definitions/AlertDefinition.h"
#include "core/settings/records/AlertRule.h"

namespace qv {

// The rule as a definition with id "rule-<number>"; the store gives it a real id when it saves it.
AlertDefinition alertDefinitionFromRule(const AlertRule& rule);

}  // namespace qv

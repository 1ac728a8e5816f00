#pragma once
// Whether an alert definition may be saved, and whether two conditions say the same thing.

#include <string>

#include "alerts/definitions/AlertDefinition.h"
#include "core/base/Checked.h"

namespace qv {

// Whether the definition may be saved; a refusal names the first problem as one sentence for people.
Checked<void> validateAlertDefinition(const AlertDefinition& definition);

// Same sources in order, same sequence and equal predicate trees once their condition ids are removed.
bool sameSearchConditions(const SearchDefinition& a, const SearchDefinition& b);

}  // namespace qv

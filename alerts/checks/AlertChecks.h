#pragma once
// Whether an alert definition may be saved, and whether two conditions say the same thing.

#include <string>

#include "alerts/definitions/AlertDefinition.h"

namespace qv {

// Empty when the definition may be saved, else the first problem as one sentence for people.
std::u16string validateAlertDefinition(const AlertDefinition& definition);

// Same sources in order, same sequence and equal predicate trees once their condition ids are removed.
bool sameSearchConditions(const SearchDefinition& a, const SearchDefinition& b);

}  // namespace qv

#pragma once
// The evaluation trace of an alert before anything is decided: the conditions of its predicate tree in
// depth-first order with their descriptions, every result unknown.

#include <cstdint>
#include <string>

#include "incidents/trace/EvaluationTrace.h"
#include "search/definition/SearchDefinition.h"

namespace qv {

AlertEvaluationTrace traceSkeleton(const SearchDefinition& definition, std::int64_t triggerTime);

// "C1 AND (C2 OR C3)": conditions by their ids, "(always)" and "(never)" for empty groups.
std::u16string describeConditionIds(const PredicateNode& node);

}  // namespace qv

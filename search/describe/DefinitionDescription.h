#pragma once
// A search definition as one line for lists, job entries and AI clients: its sources, its conditions
// and its sequence.

#include <string>

#include "search/definition/SearchDefinition.h"

namespace qv {

// "open sources", "App (*.log) + archive contents", "#3", "Application" ...; empty for an unknown kind.
std::u16string describeSource(const SearchSource& source);

// The sources joined with " + "; "within #3" for a session source.
std::u16string describeSources(const SearchDefinition& definition);

// One node and its subtree. `definition` (may be null) names the sources of source and metric nodes
// ("from source 2" without it);
// `nested` puts a group of two or more children in parentheses.
std::u16string describePredicate(const PredicateNode& node, const SearchDefinition* definition, bool nested);

// "average of CPU over 1 min > 90.0 %", "Free space < 10.0 % for 5 min".
std::u16string describeMetricCondition(const PredicateNode& condition, const MetricDefinition& metric);

// The conditions, or the steps of a sequence with their windows and correlation key.
std::u16string describeDefinition(const SearchDefinition& definition);

}  // namespace qv

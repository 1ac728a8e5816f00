#pragma once
// The definition a request stands for: its own when it has one, else one source chosen by the scope
// and an all group of the query's condition and its time range.

#include "search/launch/SearchRequest.h"

namespace qv {

SearchDefinition definitionOfRequest(const SearchRequest& request);

// A source of kind metric: its samples are the alerts' to read, not a search's.
bool usesMetricSource(const SearchDefinition& definition);

}  // namespace qv

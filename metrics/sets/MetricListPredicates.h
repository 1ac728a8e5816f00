#pragma once
// The tests the automatic title of a list of metrics makes of its metrics.

#include <string>
#include <string_view>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

// A counter of the "Process" object whose instance is `processName`, ignoring case.
bool observesProcess(const MetricDefinition& definition, std::u16string_view processName);
// One of `texts` is the definition's instance, ignoring case.
bool instanceIn(const std::vector<std::u16string>& texts, const MetricDefinition& definition);
// Every definition's key is among `keys`, compared exactly.
bool allKeysIn(const std::vector<MetricDefinition>& definitions, const std::vector<std::u16string>& keys);

}  // namespace qv

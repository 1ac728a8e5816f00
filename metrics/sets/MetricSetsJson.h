#pragma once
// The file metric-sets.json: the user's Metric Sets, read with every check (one fault makes the whole
// file unreadable, so that a damaged file is never half-read and then overwritten), and written so
// that reading it back gives the same sets.

#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "metrics/sets/MetricSet.h"

namespace qv {

inline constexpr std::size_t kMaxMetricSetsFileBytes = 1'048'576;

// The user's sets of a file text, or the message of the first fault.
Checked<std::vector<MetricSet>> parseMetricSets(std::u16string_view text);
// The file text of the user's sets (built-in sets are never written).
std::u16string metricSetsJson(const std::vector<MetricSet>& sets);

}  // namespace qv

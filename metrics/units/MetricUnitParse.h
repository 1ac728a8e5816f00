#pragma once
// A value typed with a unit, as a threshold of a metric alert: "90 %", "1.5 GiB", "200 ms", "10MB/s".

#include <optional>
#include <string_view>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

// The value in the unit's base (bytes, seconds, percent, per second); nothing for a text that is no
// number, whose thousands groups are not of three digits, or whose suffix belongs to another unit.
std::optional<double> parseMetricUnit(std::u16string_view text, MetricUnit unit);

// A threshold for the counter, in the base its samples are kept in: a number with a unit as
// parseMetricUnit reads it, and a bare number in the counter's own unit ("Available KBytes" counts
// kilobytes: 1000 is 1,024,000 bytes).
std::optional<double> parseMetricThreshold(std::u16string_view text, const MetricDefinition& counter);

}  // namespace qv

#pragma once
// A value typed with a unit, as a threshold of a metric alert: "90 %", "1.5 GiB", "200 ms", "10MB/s".

#include <optional>
#include <string_view>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

// The value in the unit's base (bytes, seconds, percent, per second); nothing for a text that is no
// number, whose thousands groups are not of three digits, or whose suffix belongs to another unit.
std::optional<double> parseMetricUnit(std::u16string_view text, MetricUnit unit);

}  // namespace qv

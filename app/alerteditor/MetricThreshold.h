#pragma once
// A metric alert's threshold as people type it in the counter's unit: "90", "90 %", "4 GiB", "250 ms".

#include <optional>
#include <string>
#include <string_view>

#include "metrics/definition/MetricDefinition.h"

namespace qv::app {

// The value in the unit's own scale (bytes, seconds, percent); nothing when the text is no number or
// carries a suffix of another unit.
std::optional<double> parseMetricThreshold(std::u16string_view text, MetricUnit unit);

// "%", "B", "B/s", "/s", "s"; empty for a plain count.
std::u16string_view metricUnitSymbol(MetricUnit unit);

}  // namespace qv::app

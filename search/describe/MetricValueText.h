#pragma once
// A metric's value as people read it in the metric's unit ("12.5 %", "1.50 MiB/s", "250 ms").

#include <string>
#include <string_view>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

// "-" for a value that is not finite; never a minus zero.
std::u16string formatMetricValue(double value, MetricUnit unit);

// The number texts it is built from: "1,234,567"; "3.14", "12.5", then grouped; "512 B", "1.50 MiB".
std::u16string formatGroupedInteger(double value);
std::u16string formatShortNumber(double value);
std::u16string formatByteQuantity(double value, std::u16string_view suffix);

}  // namespace qv

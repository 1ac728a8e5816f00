#pragma once
// The unit a counter's values are in, told by the counter's name, and a complete definition made from
// an object, a counter and an instance.

#include <string_view>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

// Sets the unit and the scale from the counter's name; the scale starts again at 1.
void unitFromCounterName(MetricDefinition& definition);
// "%", "bytes", "bytes/s", "/s" or "s"; empty for a count.
std::u16string_view metricUnitText(MetricUnit unit);
// A Process counter of a named process follows the process by its name; the label, when not empty,
// becomes the display name; the key is set.
MetricDefinition makeMetricDefinition(std::u16string_view object, std::u16string_view counter,
                                      std::u16string_view instance, std::u16string_view label = {});

}  // namespace qv

#pragma once
// The series styles in a metrics view's saved state.

#include <vector>

#include "core/json/JsonWriter.h"
#include "metrics/definition/MetricDefinition.h"
#include "metrics/styles/SeriesStyles.h"

namespace qv {

// The members "overlay" (only when set) and "styles" (only when a style belongs to one of the view's
// metrics): one object per such entry in key order, with "metric", "color" when it has one and "alias"
// when it has one.
void writeViewStyles(JsonWriter& writer, const SeriesStyles& styles,
                     const std::vector<MetricDefinition>& metrics);

}  // namespace qv

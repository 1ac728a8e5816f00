#pragma once
// How the view state reads the metric definitions of a metrics view. The definitions and their keys
// belong to the metrics engine, which installs its reader at start; until one is installed, metrics
// views cannot be read back (their definitions would get keys the engine does not make).

#include <functional>
#include <string>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

// The metric with its key and its definition's JSON text, or the message that names the faulty member
// (beginning with the context "metric").
using MetricDefinitionReader = std::function<Checked<SavedMetric>(const JsonNode&)>;

void installMetricDefinitionReader(MetricDefinitionReader reader);
// Null until one is installed.
const MetricDefinitionReader& metricDefinitionReader();

}  // namespace qv
